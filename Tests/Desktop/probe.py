#!/usr/bin/env python3
"""Pixel probes on desktop screenshots.

Screenshots are PNG files taken with `import -window root`; ImageMagick turns them into PPM, which
this script reads with the standard library only. Boxes are given in back-buffer coordinates
(the program draws a 1024 x 768 frame that the window scales into its client area) and mapped
onto the screenshot through the client rectangle.

  probe.py client SHOT X Y W H          the client rectangle below the menu bar of the window
                                        whose content is at X,Y (W x H): prints "x y w h"
  probe.py count SHOT CLIENT BOX CLASS  how many pixels of CLASS lie in BOX
  probe.py diff SHOT1 SHOT2 CLIENT BOX  how many pixels differ between two shots in BOX
  probe.py rgb SHOT X Y                 the colour of one screen pixel, "r g b"

CLIENT is "x,y,w,h" on the screen; BOX is "x0,y0,x1,y1" in the back buffer, x1 and y1 excluded.
CLASS is one of: background, white, red, green, blue, scene (anything not background).
"""
import subprocess
import sys

BACKGROUND = (0, 0, 50)
FRAME_WIDTH, FRAME_HEIGHT = 1024, 768


class Image:
    def __init__(self, path):
        data = subprocess.run(["convert", path, "-depth", "8", "ppm:-"], check=True, capture_output=True).stdout
        fields, pos = [], 0
        while len(fields) < 4:
            while data[pos:pos + 1].isspace():
                pos += 1
            if data[pos:pos + 1] == b"#":
                while data[pos:pos + 1] != b"\n":
                    pos += 1
                continue
            start = pos
            while not data[pos:pos + 1].isspace():
                pos += 1
            fields.append(data[start:pos])
        if fields[0] != b"P6" or int(fields[3]) != 255:
            raise SystemExit("unexpected image format in " + path)
        self.width, self.height = int(fields[1]), int(fields[2])
        self.pixels = data[pos + 1:]

    def rgb(self, x, y):
        if not (0 <= x < self.width and 0 <= y < self.height):
            return None
        i = 3 * (y * self.width + x)
        return tuple(self.pixels[i:i + 3])


def near(a, b, tolerance=12):
    return all(abs(p - q) <= tolerance for p, q in zip(a, b))


def classify(rgb, name):
    r, g, b = rgb
    if name == "background":
        return near(rgb, BACKGROUND)
    if name == "scene":
        return not near(rgb, BACKGROUND)
    if name == "white":
        return r > 150 and g > 150 and b > 150
    if name == "red":
        return r > 90 and r > g + 60 and r > b + 40
    if name == "green":
        return g > 90 and g > r + 60 and g > b + 40
    if name == "blue":
        return b > 110 and b > r + 60 and b > g + 60
    raise SystemExit("unknown colour class " + name)


def screen_box(client, box):
    cx, cy, cw, ch = client
    x0, y0, x1, y1 = box
    sx = cw / FRAME_WIDTH
    sy = ch / FRAME_HEIGHT
    return (cx + int(x0 * sx), cy + int(y0 * sy), cx + max(int(x1 * sx), int(x0 * sx) + 1),
            cy + max(int(y1 * sy), int(y0 * sy) + 1))


def ints(text):
    return tuple(int(v) for v in text.split(","))


def client_rect(image, x, y, w, h):
    # The menu bar ends where the scene's background starts; looked for along the right side,
    # which the menu's labels and the controls text leave clear.
    column = x + w - 6
    for row in range(y, y + h):
        if all(near(image.rgb(column - d, row) or (0, 0, 0), BACKGROUND) for d in (0, 3, 6)):
            return x, row, w, y + h - row
    raise SystemExit("no scene background found in the window at %d,%d %dx%d" % (x, y, w, h))


def main(argv):
    if len(argv) < 2:
        raise SystemExit(__doc__)
    command = argv[1]
    if command == "client":
        image = Image(argv[2])
        print("%d %d %d %d" % client_rect(image, *(int(v) for v in argv[3:7])))
    elif command == "count":
        image = Image(argv[2])
        x0, y0, x1, y1 = screen_box(ints(argv[3]), ints(argv[4]))
        name = argv[5]
        print(sum(1 for yy in range(y0, y1) for xx in range(x0, x1)
                  if image.rgb(xx, yy) is not None and classify(image.rgb(xx, yy), name)))
    elif command == "diff":
        first, second = Image(argv[2]), Image(argv[3])
        x0, y0, x1, y1 = screen_box(ints(argv[4]), ints(argv[5]))
        print(sum(1 for yy in range(y0, y1) for xx in range(x0, x1)
                  if first.rgb(xx, yy) is not None and not near(first.rgb(xx, yy), second.rgb(xx, yy), 30)))
    elif command == "rgb":
        image = Image(argv[2])
        print("%d %d %d" % image.rgb(int(argv[3]), int(argv[4])))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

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
  probe.py colour-count SHOT R G B      how many pixels of the shot have exactly that colour
  probe.py frame-mismatch SHOT CLIENT FRAME
                                        how many pixels of the client area differ from the
                                        frame (a PNG of the back buffer) scaled into it by area
                                        averaging (nearest sampling at a whole multiple), to
                                        the colour
  probe.py lines-kept SHOT CLIENT FRAME CLASS
                                        "MISSING TOTAL": of the TOTAL pixels of CLASS in the
                                        frame (a line's), how many no screen pixel covering them
                                        shows with at least 40 % of its colour over the
                                        background: a line lost or broken by the scale
  probe.py glyph-groups SHOT X0 Y0 X1 Y1
                                        how many groups of columns with dark pixels (glyphs,
                                        a title bar's buttons) lie in the box, x1 and y1 excluded
  probe.py scene SHOT                   where the scene's background lies in the shot: the
                                        bounding box of its pixels, "x y w h" (the client area
                                        of a window that shows the program's frames)
  probe.py dialog-text SHOT X Y W H     the text of the edit fields (white boxes) of the dialog
                                        whose content is at X,Y (W x H) and of the label left of
                                        each: one line per edit, top to bottom,
                                        "label_top label_baseline edit_top edit_baseline", the
                                        rows (screen y) of the top and the foot of the first glyph
                                        of each text, which must be a letter without descender
                                        such as L

CLIENT is "x,y,w,h" on the screen; BOX is "x0,y0,x1,y1" in the back buffer, x1 and y1 excluded.
CLASS is one of: background, white, red, green, blue, scene (anything not background).
"""
import subprocess
import sys
from collections import Counter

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

    def span(self, y, x0, x1):
        """The bytes of pixels x0 to x1 (excluded) of row y, cut to the image."""
        x0, x1 = max(x0, 0), min(x1, self.width)
        if not (0 <= y < self.height) or x0 >= x1:
            return b""
        return self.pixels[3 * (y * self.width + x0):3 * (y * self.width + x1)]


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


def scene_rect(image):
    """The bounding box of the pixels near the scene's background colour, if there are many.

    Only the rows rich in them count, and the edges are where most of those rows begin and end:
    a desktop's wallpaper may hold a few pixels of a like colour (weston's does at scale 2)."""
    # Every colour near the background's, as pixel bytes: a look-up per pixel is quick.
    close = {bytes((r, g, b)) for r in range(0, 5) for g in range(0, 5) for b in range(46, 55)}
    found_in = {}
    for yy in range(0, image.height):
        row = image.span(yy, 0, image.width)
        found = [xx for xx in range(0, image.width, 4) if row[3 * xx:3 * xx + 3] in close]
        if found:
            found_in[yy] = found
    if sum(len(found) for found in found_in.values()) < 10000:
        raise SystemExit("no scene in the shot")
    richest = max(len(found) for found in found_in.values())
    # The longest run of consecutive rich rows is the scene.
    run, best = [], []
    for yy in range(0, image.height + 1):
        if yy in found_in and len(found_in[yy]) >= richest // 8:
            run.append(yy)
        else:
            if len(run) > len(best):
                best = run
            run = []
    rows = best
    x0 = Counter(found_in[yy][0] for yy in rows).most_common(1)[0][0]
    x1 = Counter(found_in[yy][-1] for yy in rows).most_common(1)[0][0]

    def grow(xx, step):
        # The search looked at every fourth column only: the box grows to the exact edge, along
        # a row that has background at the edge found.
        row = next((yy for yy in rows if near(image.rgb(xx, yy), BACKGROUND, 4)), rows[0])
        while 0 <= xx + step < image.width and near(image.rgb(xx + step, row), BACKGROUND, 4):
            xx += step
        return xx

    x0, x1 = grow(x0, -1), grow(x1, 1)
    return x0, rows[0], x1 - x0 + 1, rows[-1] - rows[0] + 1


def dark(rgb):
    return rgb is not None and sum(rgb) < 3 * 110


def white_boxes(image, x, y, w, h):
    """The bounding boxes of runs of pure white rows and columns: the edit fields' insides."""
    boxes = []
    seen = set()
    for yy in range(y, y + h):
        for xx in range(x, x + w):
            if (xx, yy) in seen or image.rgb(xx, yy) != (255, 255, 255):
                continue
            if any(b[0] <= xx <= b[2] and b[1] <= yy <= b[3] for b in boxes):
                continue
            # Grow right and down along white pixels; an edit field is a rectangle.
            x1 = xx
            while x1 + 1 < x + w and image.rgb(x1 + 1, yy) == (255, 255, 255):
                x1 += 1
            y1 = yy
            while y1 + 1 < y + h and image.rgb(xx, y1 + 1) == (255, 255, 255):
                y1 += 1
            for sy in range(yy, y1 + 1):
                for sx in range(xx, x1 + 1):
                    seen.add((sx, sy))
            boxes.append((xx, yy, x1, y1))
    # The text splits a field's white into several boxes: boxes that touch are one field.
    merged = True
    while merged:
        merged = False
        for i in range(len(boxes)):
            for j in range(i + 1, len(boxes)):
                a, b = boxes[i], boxes[j]
                if a[0] <= b[2] + 2 and b[0] <= a[2] + 2 and a[1] <= b[3] + 2 and b[1] <= a[3] + 2:
                    boxes[i] = (min(a[0], b[0]), min(a[1], b[1]), max(a[2], b[2]), max(a[3], b[3]))
                    del boxes[j]
                    merged = True
                    break
            if merged:
                break
    return [b for b in boxes if b[2] - b[0] >= 30 and b[3] - b[1] >= 8]


def first_glyph(image, x0, y0, x1, y1):
    """Top and bottom row of the leftmost glyph (columns of dark pixels up to the first clear one)."""
    columns = [xx for xx in range(x0, x1 + 1) if any(dark(image.rgb(xx, yy)) for yy in range(y0, y1 + 1))]
    if not columns:
        return None
    start = columns[0]
    end = start
    while end + 1 in columns:
        end += 1
    rows = [yy for yy in range(y0, y1 + 1) if any(dark(image.rgb(xx, yy)) for xx in range(start, end + 1))]
    return rows[0], rows[-1]


def dialog_text(image, x, y, w, h):
    lines = []
    for bx0, by0, bx1, by1 in sorted(white_boxes(image, x, y, w, h), key=lambda b: b[1]):
        edit = first_glyph(image, bx0 + 1, by0 + 1, bx1 - 1, by1 - 1)
        label = first_glyph(image, x + 2, by0 - 12, bx0 - 6, by1 + 12)
        if edit is None or label is None:
            raise SystemExit("no text found in or beside the edit at %d,%d" % (bx0, by0))
        lines.append("%d %d %d %d" % (label[0], label[1], edit[0], edit[1]))
    if not lines:
        raise SystemExit("no edit fields found in the dialog at %d,%d %dx%d" % (x, y, w, h))
    return lines


WHOLE = 1 << 16


def area_taps(source, target):
    """For each of `target` screen pixels along an axis, the first of the `source` frame pixels it
    covers and their weights (in a whole of WHOLE): each frame pixel weighted by how much of the
    screen pixel it covers, the rounding's remainder given to the largest share, as the program
    scales (Portable/backends/gtk_frame_scale.cpp). At a whole multiple, one frame pixel each."""
    taps = []
    for t in range(target):
        begin, end = t * source, t * source + source
        first, last = begin // target, min((end - 1) // target, source - 1)
        weights = [(min(end, (s + 1) * target) - max(begin, s * target)) * WHOLE // source
                   for s in range(first, last + 1)]
        weights[weights.index(max(weights))] += WHOLE - sum(weights)
        taps.append((first, weights))
    return taps


def frame_mismatch(shot, client, frame):
    """How many client pixels are not the frame scaled into the client area by area averaging."""
    cx, cy, cw, ch = client
    across, down = area_taps(frame.width, cw), area_taps(frame.height, ch)
    half = 1 << 31
    across_rows = {}  # frame row -> its channels scaled across: 3 sums a screen pixel

    def scaled_across(row_index):
        if row_index not in across_rows:
            row = frame.span(row_index, 0, frame.width)
            sums = []
            for first, weights in across:
                if len(weights) == 1:
                    i = 3 * first
                    sums += (row[i] * WHOLE, row[i + 1] * WHOLE, row[i + 2] * WHOLE)
                    continue
                r = g = b = 0
                for n, w in enumerate(weights):
                    i = 3 * (first + n)
                    r += w * row[i]
                    g += w * row[i + 1]
                    b += w * row[i + 2]
                sums += (r, g, b)
            across_rows[row_index] = sums
        return across_rows[row_index]

    mismatched = 0
    for yy in range(ch):
        first, weights = down[yy]
        if len(weights) == 1:
            expected = bytes(min((v * WHOLE + half) >> 32, 255) for v in scaled_across(first))
        else:
            rows = [scaled_across(first + n) for n in range(len(weights))]
            expected = bytes(min((sum(w * row[k] for w, row in zip(weights, rows)) + half) >> 32, 255)
                             for k in range(3 * cw))
        seen = shot.span(cy + yy, cx, cx + cw)
        if seen != expected:
            mismatched += sum(1 for xx in range(cw) if seen[3 * xx:3 * xx + 3] != expected[3 * xx:3 * xx + 3])
    return mismatched


def lines_kept(shot, client, frame, name):
    """How many of the frame's pixels of colour class `name` (a line's) are shown by none of the
    screen pixels that cover them: each must have one holding at least 40 % of its colour over the
    scene's background (the line's colour itself, or its blend with a neighbour). Prints that and
    how many there are."""
    cx, cy, cw, ch = client
    across, down = area_taps(frame.width, cw), area_taps(frame.height, ch)

    def covering(taps, source):
        """For each frame pixel along an axis, the screen pixels that cover it."""
        cover = [[] for _ in range(source)]
        for t, (first, weights) in enumerate(taps):
            for s in range(first, first + len(weights)):
                cover[s].append(t)
        return cover

    columns, rows = covering(across, frame.width), covering(down, frame.height)
    missing = total = 0
    for y in range(frame.height):
        for x in range(frame.width):
            colour = frame.rgb(x, y)
            if not classify(colour, name):
                continue
            total += 1
            line = [c - b for c, b in zip(colour, BACKGROUND)]
            length = sum(v * v for v in line)
            shown = False
            for sy in rows[y]:
                for sx in columns[x]:
                    seen = shot.rgb(cx + sx, cy + sy)
                    if seen is not None and sum((c - b) * v for c, b, v in zip(seen, BACKGROUND, line)) >= 0.4 * length:
                        shown = True
            missing += 0 if shown else 1
    return missing, total


def glyph_groups(image, x0, y0, x1, y1):
    """How many groups of columns with dark pixels (glyphs, icons) lie in the box, groups parted
    by at least 4 clear columns."""
    groups, clear = 0, 4
    for xx in range(x0, x1):
        if any(dark(image.rgb(xx, yy)) for yy in range(y0, y1)):
            if clear >= 4:
                groups += 1
            clear = 0
        else:
            clear += 1
    return groups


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
        differing = 0
        for yy in range(y0, y1):
            if first.width == second.width and first.span(yy, x0, x1) == second.span(yy, x0, x1):
                continue  # the rows are alike: no pixel to look at
            differing += sum(1 for xx in range(x0, x1) if first.rgb(xx, yy) is not None and
                             not near(first.rgb(xx, yy), second.rgb(xx, yy), 30))
        print(differing)
    elif command == "dialog-text":
        image = Image(argv[2])
        print("\n".join(dialog_text(image, *(int(v) for v in argv[3:7]))))
    elif command == "colour-count":
        image = Image(argv[2])
        wanted = bytes(int(v) for v in argv[3:6])
        print(sum(1 for i in range(0, len(image.pixels) - 2, 3) if image.pixels[i:i + 3] == wanted))
    elif command == "frame-mismatch":
        shot, frame = Image(argv[2]), Image(argv[4])
        cx, cy, cw, ch = ints(argv[3])
        print(frame_mismatch(shot, (cx, cy, cw, ch), frame))
    elif command == "lines-kept":
        shot, frame = Image(argv[2]), Image(argv[4])
        print("%d %d" % lines_kept(shot, ints(argv[3]), frame, argv[5]))
    elif command == "glyph-groups":
        image = Image(argv[2])
        print(glyph_groups(image, *(int(v) for v in argv[3:7])))
    elif command == "scene":
        image = Image(argv[2])
        print("%d %d %d %d" % scene_rect(image))
    elif command == "rgb":
        image = Image(argv[2])
        print("%d %d %d" % image.rgb(int(argv[3]), int(argv[4])))
    else:
        raise SystemExit(__doc__)


if __name__ == "__main__":
    main(sys.argv)

// What the page's tests watch (Tests/Web), present only when the address asks for it with
// ?test-hook: the frames presented and painted, the end of a run, the console's text and the
// session recording. It only observes: nothing here changes what the program or the page does.

export class TestHook {
  constructor() {
    this.run = 0; // runs started
    this.frames = 0; // frames presented in this run
    this.changed = 0; // of those, frames that changed the canvas (the others put nothing there)
    this.painted = 0; // animation frames of this run in which the canvas had changed
    this.firstFrameAt = 0; // performance.now() of this run's first frame
    this.presentMs = 0; // time spent presenting in this run, in milliseconds
    this.exitCode = null;
    this.error = null;
    this.session = null;
    this.waiters = [];
    this.recordingText = () => '';
    this.lastPaintedChange = 0;
    // Asked for only when the canvas changed, so that a page at rest has no animation frames.
    this.paintWatched = false;
    this.watchPaint = () => {
      this.paintWatched = false;
      if (this.changed !== this.lastPaintedChange) {
        this.lastPaintedChange = this.changed;
        ++this.painted;
      }
    };
  }

  started(session) {
    ++this.run;
    this.frames = 0;
    this.changed = 0;
    this.painted = 0;
    this.lastPaintedChange = 0;
    this.firstFrameAt = 0;
    this.presentMs = 0;
    this.exitCode = null;
    this.error = null;
    this.session = session;
    this.notify();
  }

  presented(count, milliseconds, changed) {
    this.frames = count;
    if (changed) {
      ++this.changed;
      if (!this.paintWatched) {
        this.paintWatched = true;
        window.requestAnimationFrame(this.watchPaint);
      }
    }
    this.presentMs += milliseconds;
    if (count === 1) {
      this.firstFrameAt = performance.now();
    }
    this.notify();
  }

  ended(code) {
    this.exitCode = code;
    this.notify();
  }

  failed(message) {
    this.error = message;
    this.notify();
  }

  notify() {
    const waiting = this.waiters;
    this.waiters = [];
    for (const waiter of waiting) {
      if (!waiter()) {
        this.waiters.push(waiter);
      }
    }
  }

  // Resolves once test() holds (checked now and after every frame and end of a run).
  until(test) {
    return new Promise((resolve) => {
      const check = () => {
        if (test()) {
          resolve();
          return true;
        }
        return false;
      };
      if (!check()) {
        this.waiters.push(check);
      }
    });
  }

  waitForFrame(frame) {
    return this.until(() => this.frames >= frame || this.exitCode !== null || this.error !== null);
  }

  waitForEnd() {
    return this.until(() => this.exitCode !== null || this.error !== null);
  }

  consoleText() {
    return document.getElementById('console-text').textContent;
  }

  // The canvas' pixels as base64 of red, green, blue, alpha bytes, read through a copy made for
  // reading (reading the scene's own canvas again and again would slow its drawing).
  canvasPixels() {
    const canvas = document.getElementById('scene');
    this.reader ??= document.createElement('canvas');
    this.reader.width = canvas.width;
    this.reader.height = canvas.height;
    const context = this.reader.getContext('2d', { willReadFrequently: true });
    context.drawImage(canvas, 0, 0);
    const data = context.getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) {
      text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    }
    return { width: canvas.width, height: canvas.height, base64: btoa(text) };
  }
}

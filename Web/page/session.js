// One run of the program in the page: the object the module knows as Module.quorvanePage. The
// module's browser backend (Portable/backends/browser_*.cpp) calls the methods below to show its
// windows, and takes the user's input from this session's queue when it pumps; nothing here
// calls into the module. The program's waits sleep here (sleepUntil, waitForInput) and are woken
// from a fresh task of the page's event loop, so the page paints and handles input meanwhile.

import { DialogWindow, MessageBoxWindow } from './dialogs.js';
import { KeyTracker, VK_F10, VK_MENU, programTakesKey } from './keyboard.js';
import { MenuBar } from './menu.js';
// Input event kinds and key codes, as the backend reads them (written from browser_parts.h).
import { INPUT_KIND as KIND, KEY_CODE as KEY_ACTION } from './protocol.js';

// How much sooner than its moment a sleep's timer is set for: timers take whole milliseconds and
// fire a fraction of one late, so one set for the moment rounded up would often end a frame a
// millisecond late. The few that fire early are followed by short turns for the rest.
const TIMER_LEAD_MS = 0.5;

// Wakes a sleeping program from a task of its own: a message to ourselves runs at once after
// what is queued, without the clamping that nested timers get (4 ms after five levels).
const wakeChannel = new MessageChannel();
const wakeQueue = [];
wakeChannel.port1.onmessage = () => {
  const wake = wakeQueue.shift();
  if (wake) {
    wake();
  }
};
function wakeSoon(wake) {
  wakeQueue.push(wake);
  wakeChannel.port2.postMessage(null);
}

export class PageSession {
  // view: { canvas, menuBar, dialogs, console (ConsolePanel) }; events: { presented(frames,
  // milliseconds the frame took to reach the canvas, whether it changed the canvas) }
  constructor(view, events) {
    this.view = view;
    this.events = events;
    this.context = view.canvas.getContext('2d', { alpha: false });
    this.queue = [];
    this.inputWaiter = null;
    this.mainWindow = 0;
    this.mainEnabled = true;
    this.windows = new Map(); // dialog or message box window -> DialogWindow / MessageBoxWindow
    this.keys = new KeyTracker();
    this.altAlone = false; // Alt went down and no other key since
    this.image = null;
    this.framesPresented = 0;
    this.over = false;
    this.menu = new MenuBar(view.menuBar, (id) => this.send('menu', { a: id }), () => this.focusCanvas());
    this.onKeyDown = (event) => this.handleKey(event);
    this.onKeyUp = (event) => this.handleKey(event);
    this.onBlur = () => this.keys.reset();
    view.canvas.addEventListener('keydown', this.onKeyDown);
    view.canvas.addEventListener('keyup', this.onKeyUp);
    view.canvas.addEventListener('blur', this.onBlur);
  }

  // ---- input, queued for the backend ------------------------------------------------------

  send(kind, fields = {}) {
    if (this.over) {
      return;
    }
    this.queue.push({ kind: KIND[kind], ...fields });
    if (this.inputWaiter) {
      const waiter = this.inputWaiter;
      this.inputWaiter = null;
      wakeSoon(waiter);
    }
  }

  sendKey(vk, action) {
    this.send('key', { a: vk, b: KEY_ACTION[action] });
  }

  handleKey(event) {
    const key = this.keys.translate(event);
    if (!key) {
      return;
    }
    if (key.vk === VK_MENU || key.vk === VK_F10) {
      // The menu bar's keys: F10 goes to the bar at once, Alt when it is let go alone.
      event.preventDefault();
      if (key.action === 'up' && (key.vk === VK_F10 || this.altAlone)) {
        this.menu.activate();
      }
      this.altAlone = key.vk === VK_MENU && key.action !== 'up';
    } else {
      this.altAlone = false;
      if (programTakesKey(event, key.vk)) {
        event.preventDefault();
      }
    }
    if (this.mainEnabled) {
      this.sendKey(key.vk, key.action);
    }
  }

  focusCanvas() {
    if (!this.over) {
      this.view.canvas.focus({ preventScroll: true });
    }
  }

  // ---- what the backend calls -------------------------------------------------------------

  takeInput() {
    return this.queue.shift();
  }

  waitForInput(resume) {
    if (this.queue.length > 0) {
      resume();
    } else {
      this.inputWaiter = resume;
    }
  }

  // Resumes once the page's clock reads `until`, after one turn of the event loop at least. A
  // timer brings it close (TIMER_LEAD_MS), short turns of the event loop the rest of the way; a
  // timer that fires late (a long task, a hidden tab) resumes late, and the program's next frame
  // waits its usual time again.
  sleepUntil(until, resume) {
    const wait = (turn) => {
      const delay = Math.ceil(until - performance.now() - TIMER_LEAD_MS);
      if (delay <= 0) {
        wakeSoon(turn);
      } else {
        window.setTimeout(turn, delay);
      }
    };
    const turn = () => {
      if (performance.now() >= until) {
        resume();
      } else {
        wait(turn);
      }
    };
    wait(turn);
  }

  // Windows-1252 bytes of what the user typed, by the inverse of the decoder that reads the
  // program's texts (browser_page.cpp): whatever the page was shown comes back as the same
  // bytes (€ „ … too); characters the code page lacks become '?'.
  encodeText(text) {
    if (!this.windows1252) {
      const decoder = new TextDecoder('windows-1252');
      this.windows1252 = new Map();
      for (let byte = 0; byte < 0x100; ++byte) {
        this.windows1252.set(decoder.decode(Uint8Array.of(byte)), byte);
      }
    }
    const characters = Array.from(text);
    const bytes = new Uint8Array(characters.length);
    characters.forEach((character, i) => {
      bytes[i] = this.windows1252.get(character) ?? 0x3f;
    });
    return bytes;
  }

  windowCreated(window, title, menu) {
    if (this.mainWindow !== 0) {
      return; // the page shows one top-level window: the first
    }
    this.mainWindow = window;
    document.title = title;
    this.menu.build(menu);
  }

  windowTitle(window, title) {
    if (window === this.mainWindow) {
      document.title = title;
    } else if (this.windows.has(window) && this.windows.get(window).setTitle) {
      this.windows.get(window).setTitle(title);
    }
  }

  windowEnabled(window, enabled) {
    if (window === this.mainWindow) {
      this.mainEnabled = enabled;
      this.menu.setEnabled(enabled);
    }
  }

  windowDestroyed(window) {
    if (window === this.mainWindow) {
      this.mainEnabled = false;
      this.menu.setEnabled(false);
    }
  }

  dialogOpened(dialog, layout) {
    this.menu.closeMenus(true);
    this.windows.set(dialog, new DialogWindow(this.view.dialogs, dialog, layout, (kind, fields) => this.send(kind, fields)));
  }

  dialogClosed(dialog) {
    this.closeWindow(dialog);
  }

  controlText(control, text) {
    for (const window of this.windows.values()) {
      if (window.setControlText && window.setControlText(control, text)) {
        return;
      }
    }
  }

  messageBoxOpened(box, text, caption, type) {
    this.menu.closeMenus(true);
    this.windows.set(box, new MessageBoxWindow(this.view.dialogs, box, text, caption, type, (kind, fields) => this.send(kind, fields)));
  }

  messageBoxClosed(box) {
    this.closeWindow(box);
  }

  closeWindow(window) {
    const shown = this.windows.get(window);
    if (shown) {
      shown.close();
      this.windows.delete(window);
    }
    if (this.windows.size === 0) {
      this.focusCanvas();
    }
  }

  consoleOpened(title) {
    this.view.console.open(title);
  }

  consoleTitle(title) {
    this.view.console.setTitle(title);
  }

  consoleText(text) {
    this.view.console.append(text);
  }

  consoleClosed() {
    this.view.console.close();
  }

  closeConsoleByUser() {
    this.send('consoleClose');
  }

  // The frame, width x height pixels of red, green, blue and alpha at `at` in the module's
  // memory, of which only the boxes (left, top, width, height, four numbers each) differ from
  // the canvas: they are put there at once, and nothing is for an unchanged frame. startedAt:
  // when the backend began with it.
  present(buffer, at, width, height, boxes, startedAt) {
    const canvas = this.view.canvas;
    let whole = false;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width; // which clears it
      canvas.height = height;
      this.image = null;
      whole = true;
    }
    // The image is a view of the module's memory, made again when the memory grew (its buffer
    // is then a new one) or the frame moved.
    if (!this.image || this.image.data.buffer !== buffer || this.image.data.byteOffset !== at) {
      this.image = new ImageData(new Uint8ClampedArray(buffer, at, width * height * 4), width, height);
    }
    if (whole) {
      this.context.putImageData(this.image, 0, 0);
    } else {
      for (let i = 0; i + 3 < boxes.length; i += 4) {
        this.context.putImageData(this.image, 0, 0, boxes[i], boxes[i + 1], boxes[i + 2], boxes[i + 3]);
      }
    }
    ++this.framesPresented;
    this.events.presented(this.framesPresented, performance.now() - startedAt, whole || boxes.length > 0);
  }

  // ---- the end of the run -----------------------------------------------------------------

  programFailed(error) {
    this.events.failed(error);
  }

  // The program ended (its exit code) or failed: everything of the run is taken down.
  finish() {
    if (this.over) {
      return;
    }
    this.over = true;
    this.inputWaiter = null;
    this.queue = [];
    for (const window of this.windows.values()) {
      window.close();
    }
    this.windows.clear();
    this.view.console.close();
    this.menu.dispose();
    this.view.canvas.removeEventListener('keydown', this.onKeyDown);
    this.view.canvas.removeEventListener('keyup', this.onKeyUp);
    this.view.canvas.removeEventListener('blur', this.onBlur);
    this.image = null;
  }
}

// The on-screen keys: every key the program acts on as a button, grouped as the program's
// controls text groups them (program-keys.js), for touch, mouse and pen. A button held with any
// pointer sends what the physical key sends: a key-down, the keyboard's auto-repeat while it is
// held, and a key-up when the pointer is lifted, leaves the button or is cancelled. Several
// buttons held at once are several held keys; as on a keyboard only the one pressed last
// repeats. The buttons never take the keyboard focus from the canvas.
//
// Whether they show: the user's choice ("Hide controls" / "Show controls"), remembered; without
// one, they show, except on a device with a fine pointer where a keyboard was used on an earlier
// visit.

import { KEY_GROUPS, PROGRAM_KEYS, keyButtonName } from './program-keys.js';

// The keyboard's auto-repeat as most systems set it: a first repeat after this delay, then one
// every interval.
const REPEAT_DELAY_MS = 500;
const REPEAT_INTERVAL_MS = 33;
const HIDDEN_SETTING = 'quorvane.controls.hidden';
const KEYBOARD_SETTING = 'quorvane.keyboard.seen';

function readSetting(name) {
  try {
    return window.localStorage.getItem(name);
  } catch {
    return null; // storage not allowed: as on a first visit
  }
}

function writeSetting(name, value) {
  try {
    window.localStorage.setItem(name, value);
  } catch {
    // storage not allowed: remembered for this visit only
  }
}

// A touch that the page leaves to the browser keeps Chromium expecting a scroll or another
// gesture for as long as the finger rests, with the page's timers held back meanwhile (about ten
// frames a second instead of the program's pace). The keys and the scene want no gesture of the
// browser's, so they cancel the touch at its start; their pointer events still come.
export function refuseTouchGestures(event) {
  event.preventDefault();
}

function shownByDefault() {
  const choice = readSetting(HIDDEN_SETTING);
  if (choice === 'yes' || choice === 'no') {
    return choice === 'no';
  }
  return window.matchMedia('(pointer: coarse)').matches || readSetting(KEYBOARD_SETTING) !== 'yes';
}

export class KeyButtons {
  // section: the controls' element; toggle: the show/hide button; sendKey(vk, action) with
  // action 'down', 'repeat' or 'up'; onShownChange(): the controls were shown or hidden.
  constructor(section, toggle, sendKey, onShownChange) {
    this.section = section;
    this.toggle = toggle;
    this.sendKey = sendKey;
    this.onShownChange = onShownChange;
    this.held = new Map(); // pointerId -> { vk, button }
    this.repeat = null; // { vk, timer } of the key pressed last while it is held
    for (const group of KEY_GROUPS) {
      const box = document.createElement('div');
      box.className = `key-group key-group-${group.id}`;
      box.setAttribute('role', 'group');
      const title = document.createElement('div');
      title.className = 'key-group-title';
      title.id = `key-group-${group.id}`;
      title.textContent = group.title;
      box.setAttribute('aria-labelledby', title.id);
      const keys = document.createElement('div');
      keys.className = 'key-group-keys';
      for (const entry of PROGRAM_KEYS.filter((key) => key.group === group.id)) {
        keys.append(this.makeButton(entry));
      }
      box.append(title, keys);
      section.append(box);
    }
    section.addEventListener('touchstart', refuseTouchGestures, { passive: false });
    this.toggle.addEventListener('click', () => this.setShown(this.section.hidden, true));
    this.setShown(shownByDefault(), false);
  }

  makeButton(entry) {
    const button = document.createElement('button');
    button.type = 'button';
    button.className = 'program-key';
    button.tabIndex = -1;
    button.dataset.key = entry.name;
    button.setAttribute('aria-label', keyButtonName(entry));
    const cap = document.createElement('span');
    cap.className = 'program-key-cap';
    cap.textContent = entry.cap;
    const hint = document.createElement('span');
    hint.className = 'program-key-hint';
    hint.textContent = entry.hint;
    button.append(cap, hint);
    // The canvas keeps the keyboard: neither the press nor the click may move the focus.
    button.addEventListener('mousedown', (event) => event.preventDefault());
    button.addEventListener('pointerdown', (event) => this.press(event, entry.vk));
    for (const type of ['pointerup', 'pointerleave', 'pointercancel']) {
      button.addEventListener(type, (event) => this.release(event.pointerId));
    }
    button.addEventListener('contextmenu', (event) => event.preventDefault());
    return button;
  }

  isDown(vk) {
    for (const entry of this.held.values()) {
      if (entry.vk === vk) {
        return true;
      }
    }
    return false;
  }

  press(event, vk) {
    event.preventDefault();
    const button = event.currentTarget;
    // A touch captures its pointer to the button it went down on; let go, so that sliding off
    // the button lets go of the key as a mouse does.
    if (button.hasPointerCapture(event.pointerId)) {
      button.releasePointerCapture(event.pointerId);
    }
    if (event.button !== 0 || this.held.has(event.pointerId) || this.isDown(vk)) {
      return;
    }
    this.held.set(event.pointerId, { vk, button });
    button.classList.add('held');
    this.sendKey(vk, 'down');
    this.stopRepeat();
    const repeat = { vk, timer: 0 };
    const tick = () => {
      this.sendKey(vk, 'repeat');
      repeat.timer = window.setTimeout(tick, REPEAT_INTERVAL_MS);
    };
    repeat.timer = window.setTimeout(tick, REPEAT_DELAY_MS);
    this.repeat = repeat;
  }

  release(pointerId) {
    const entry = this.held.get(pointerId);
    if (!entry) {
      return;
    }
    this.held.delete(pointerId);
    entry.button.classList.remove('held');
    if (this.repeat && this.repeat.vk === entry.vk) {
      this.stopRepeat();
    }
    this.sendKey(entry.vk, 'up');
  }

  stopRepeat() {
    if (this.repeat) {
      window.clearTimeout(this.repeat.timer);
      this.repeat = null;
    }
  }

  // Lets go of every held button without sending anything (the program ended).
  releaseAll() {
    this.stopRepeat();
    for (const entry of this.held.values()) {
      entry.button.classList.remove('held');
    }
    this.held.clear();
  }

  // A key of the program came from a keyboard: remembered, so that a later visit on this
  // device starts with the controls hidden unless the user chose otherwise.
  keyboardSeen() {
    if (readSetting(KEYBOARD_SETTING) !== 'yes') {
      writeSetting(KEYBOARD_SETTING, 'yes');
    }
  }

  // While no program runs the keys would press nothing: they are greyed and out of reach.
  setIdle(idle) {
    if (idle) {
      this.releaseAll();
    }
    this.section.inert = idle;
    this.section.classList.toggle('idle', idle);
  }

  isShown() {
    return !this.section.hidden;
  }

  setShown(shown, remember) {
    if (!shown) {
      for (const pointerId of [...this.held.keys()]) {
        this.release(pointerId);
      }
    }
    this.section.hidden = !shown;
    this.toggle.textContent = shown ? 'Hide controls' : 'Show controls';
    this.toggle.setAttribute('aria-expanded', shown ? 'true' : 'false');
    if (remember) {
      writeSetting(HIDDEN_SETTING, shown ? 'no' : 'yes');
    }
    this.onShownChange();
  }
}

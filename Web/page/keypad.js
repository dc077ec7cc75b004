// The on-screen keypad for keyboards without a numeric keypad: the six target keys in their
// keypad places (7 8 / 4 6 / 1 2) and Enter beside them. A button held with any pointer (mouse,
// pen, touch) sends what the physical key sends: a key-down, the keyboard's auto-repeat while it
// is held, and a key-up when the pointer is lifted, leaves the button or is cancelled. The
// buttons never take the keyboard focus from the canvas. Hiding the keypad is remembered.

import { VK_RETURN } from './keyboard.js';

const KEYS = [
  { label: '7', name: 'Target +Y (keypad 7)', vk: 0x67, row: 1, column: 1 },
  { label: '8', name: 'Target +Z (keypad 8)', vk: 0x68, row: 1, column: 2 },
  { label: '4', name: 'Target −X (keypad 4)', vk: 0x64, row: 2, column: 1 },
  { label: '6', name: 'Target +X (keypad 6)', vk: 0x66, row: 2, column: 3 },
  { label: '1', name: 'Target −Y (keypad 1)', vk: 0x61, row: 3, column: 1 },
  { label: '2', name: 'Target −Z (keypad 2)', vk: 0x62, row: 3, column: 2 },
  { label: 'Enter', name: 'Solve the chain (Enter)', vk: VK_RETURN, row: 1, column: 4, rows: 3 },
];

// The keyboard's auto-repeat as most systems set it: a first repeat after this delay, then one
// every interval.
const REPEAT_DELAY_MS = 500;
const REPEAT_INTERVAL_MS = 33;
const HIDDEN_SETTING = 'quorvane.keypad.hidden';

function readHidden() {
  try {
    return window.localStorage.getItem(HIDDEN_SETTING) === 'yes';
  } catch {
    return false; // storage not allowed: the keypad shows
  }
}

function writeHidden(hidden) {
  try {
    window.localStorage.setItem(HIDDEN_SETTING, hidden ? 'yes' : 'no');
  } catch {
    // storage not allowed: remembered for this visit only
  }
}

export class Keypad {
  // sendKey(vk, action) with action 'down', 'repeat' or 'up'.
  constructor(section, keysBox, toggle, sendKey) {
    this.section = section;
    this.toggle = toggle;
    this.sendKey = sendKey;
    this.held = new Map(); // pointerId -> { vk, timer }
    for (const key of KEYS) {
      const button = document.createElement('button');
      button.type = 'button';
      button.className = 'keypad-key';
      button.tabIndex = -1;
      button.textContent = key.label;
      button.setAttribute('aria-label', key.name);
      button.style.gridRow = key.rows ? `${key.row} / span ${key.rows}` : `${key.row}`;
      button.style.gridColumn = `${key.column}`;
      // The canvas keeps the keyboard: neither the press nor the click may move the focus.
      button.addEventListener('mousedown', (event) => event.preventDefault());
      button.addEventListener('pointerdown', (event) => this.press(event, key.vk));
      for (const type of ['pointerup', 'pointerleave', 'pointercancel']) {
        button.addEventListener(type, (event) => this.release(event));
      }
      button.addEventListener('contextmenu', (event) => event.preventDefault());
      keysBox.append(button);
    }
    this.toggle.addEventListener('click', () => this.setHidden(!this.section.hidden));
    this.setHidden(readHidden(), false);
  }

  press(event, vk) {
    event.preventDefault();
    if (event.button !== 0 || this.held.has(event.pointerId)) {
      return;
    }
    this.sendKey(vk, 'down');
    const entry = { vk, timer: 0 };
    const repeat = () => {
      this.sendKey(vk, 'repeat');
      entry.timer = window.setTimeout(repeat, REPEAT_INTERVAL_MS);
    };
    entry.timer = window.setTimeout(repeat, REPEAT_DELAY_MS);
    this.held.set(event.pointerId, entry);
    event.currentTarget.classList.add('held');
  }

  release(event) {
    const entry = this.held.get(event.pointerId);
    if (!entry) {
      return;
    }
    window.clearTimeout(entry.timer);
    this.held.delete(event.pointerId);
    event.currentTarget.classList.remove('held');
    this.sendKey(entry.vk, 'up');
  }

  // Lets go of every held button (the program ended).
  releaseAll() {
    for (const entry of this.held.values()) {
      window.clearTimeout(entry.timer);
    }
    this.held.clear();
    for (const button of this.section.querySelectorAll('.held')) {
      button.classList.remove('held');
    }
  }

  setHidden(hidden, remember = true) {
    this.section.hidden = hidden;
    this.toggle.textContent = hidden ? 'Show keypad' : 'Hide keypad';
    this.toggle.setAttribute('aria-expanded', hidden ? 'false' : 'true');
    if (remember) {
      writeHidden(hidden);
    }
  }
}

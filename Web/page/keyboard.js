// Keyboard events to Windows virtual-key codes, by physical key (KeyboardEvent.code), as the
// desktop does: letters give the capital's code and digits their own whatever Shift, Caps Lock
// or the layout's characters say; both Enter keys are VK_RETURN; the keypad digits give
// VK_NUMPAD0..9 while Num Lock is on and the navigation keys while it is off. Which of the two
// a keypad key is comes from the character it typed (the operating system applied Num Lock to
// it already), and from getModifierState("NumLock") where the browser does not say.

import { PROGRAM_KEYS } from './program-keys.js';

export const VK_RETURN = 0x0d;
export const VK_MENU = 0x12;
export const VK_F10 = 0x79;

// The keys the program reads (program-keys.js). Only these are kept from the browser; every
// other key keeps its meaning.
const PROGRAM_KEY_CODES = new Set(PROGRAM_KEYS.map((entry) => entry.vk));

const NAMED = {
  Backspace: 0x08, Tab: 0x09, Enter: VK_RETURN, NumpadEnter: VK_RETURN, ShiftLeft: 0x10, ShiftRight: 0x10,
  ControlLeft: 0x11, ControlRight: 0x11, AltLeft: VK_MENU, AltRight: VK_MENU, Pause: 0x13, CapsLock: 0x14,
  Escape: 0x1b, Space: 0x20, PageUp: 0x21, PageDown: 0x22, End: 0x23, Home: 0x24, ArrowLeft: 0x25,
  ArrowUp: 0x26, ArrowRight: 0x27, ArrowDown: 0x28, PrintScreen: 0x2c, Insert: 0x2d, Delete: 0x2e,
  MetaLeft: 0x5b, MetaRight: 0x5c, ContextMenu: 0x5d, NumpadMultiply: 0x6a, NumpadAdd: 0x6b,
  NumpadSubtract: 0x6d, NumpadDivide: 0x6f, NumLock: 0x90, ScrollLock: 0x91, Semicolon: 0xba,
  Equal: 0xbb, Comma: 0xbc, Minus: 0xbd, Period: 0xbe, Slash: 0xbf, Backquote: 0xc0,
  BracketLeft: 0xdb, Backslash: 0xdc, BracketRight: 0xdd, Quote: 0xde, IntlBackslash: 0xe2,
};

// Keypad keys with Num Lock off: 7 Home, 8 Up, 9 Page Up, 4 Left, 5 Clear, 6 Right, 1 End,
// 2 Down, 3 Page Down, 0 Insert, . Delete.
const KEYPAD_OFF = [0x2d, 0x23, 0x28, 0x22, 0x25, 0x0c, 0x27, 0x24, 0x26, 0x21];

function numLockOn(event) {
  if (/^[0-9]$/.test(event.key) || event.key === '.' || event.key === ',') {
    return true;
  }
  if (event.key !== 'Unidentified' && event.key !== '') {
    return false;
  }
  return event.getModifierState('NumLock');
}

// The virtual-key code of a key event, 0 when the key has none.
export function virtualKeyOf(event) {
  const code = event.code;
  let match = /^Key([A-Z])$/.exec(code);
  if (match) {
    return match[1].charCodeAt(0);
  }
  match = /^Digit([0-9])$/.exec(code);
  if (match) {
    return 0x30 + Number(match[1]);
  }
  match = /^Numpad([0-9])$/.exec(code);
  if (match) {
    const digit = Number(match[1]);
    return numLockOn(event) ? 0x60 + digit : KEYPAD_OFF[digit];
  }
  if (code === 'NumpadDecimal') {
    return numLockOn(event) ? 0x6e : 0x2e;
  }
  match = /^F([0-9]{1,2})$/.exec(code);
  if (match && Number(match[1]) >= 1 && Number(match[1]) <= 24) {
    return 0x6f + Number(match[1]);
  }
  return NAMED[code] || 0;
}

// Whether the browser's own meaning of this key press gives way to the program: only for the
// program's keys, and never with Control or Meta held (Ctrl+R, Ctrl+S ... stay the browser's).
export function programTakesKey(event, vk) {
  return PROGRAM_KEY_CODES.has(vk) && !event.ctrlKey && !event.metaKey && !event.altKey;
}

// Follows which keys are down, so that the keyboard's auto-repeat is told from a new press and a
// key goes up with the code it went down with (even if Num Lock changed while it was held).
export class KeyTracker {
  constructor() {
    this.codeOfKey = new Map(); // KeyboardEvent.code -> virtual-key code, while down
  }

  // 'down', 'repeat' or 'up' with the key's code, or null for a key without a code.
  translate(event) {
    if (event.type === 'keyup') {
      const vk = this.codeOfKey.get(event.code) || virtualKeyOf(event);
      this.codeOfKey.delete(event.code);
      return vk ? { vk, action: 'up' } : null;
    }
    const held = this.codeOfKey.get(event.code);
    const vk = held || virtualKeyOf(event);
    if (!vk) {
      return null;
    }
    this.codeOfKey.set(event.code, vk);
    return { vk, action: held || event.repeat ? 'repeat' : 'down' };
  }

  // Forgets every held key (the keyboard focus went elsewhere; their key-ups go there).
  reset() {
    this.codeOfKey.clear();
  }
}

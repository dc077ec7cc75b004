// The nineteen keys the program acts on, in the groups and the order of the controls text it
// draws over its scene (camera, the start point of link 1, the target, Solve). Each has the
// headless script's name for it (`name`, as recordings write it), its Windows virtual-key code,
// the words of its action and the key as a person reads it; a button's accessible name is
// "words (key)". One line a key: Tests/App/PageKeyTable_test.cpp reads these lines and checks them
// against the program's own list, so that the page's keys and the program's stay the same.

export const KEY_GROUPS = [
  { id: 'camera', title: 'Camera' },
  { id: 'start', title: 'Link 1 start point' },
  { id: 'target', title: 'Target' },
  { id: 'solve', title: 'Solve' },
];

// cap: what the button shows; hint: the action in a word or two, under it.
export const PROGRAM_KEYS = [
  { group: 'camera', name: 'W', vk: 0x57, key: 'W', cap: 'W', hint: 'closer', words: 'Camera move closer' },
  { group: 'camera', name: 'S', vk: 0x53, key: 'S', cap: 'S', hint: 'back', words: 'Camera move back' },
  { group: 'camera', name: 'A', vk: 0x41, key: 'A', cap: 'A', hint: 'left', words: 'Camera rotate left' },
  { group: 'camera', name: 'D', vk: 0x44, key: 'D', cap: 'D', hint: 'right', words: 'Camera rotate right' },
  { group: 'camera', name: 'R', vk: 0x52, key: 'R', cap: 'R', hint: 'up', words: 'Camera move up' },
  { group: 'camera', name: 'F', vk: 0x46, key: 'F', cap: 'F', hint: 'down', words: 'Camera move down' },
  { group: 'start', name: 'Y', vk: 0x59, key: 'Y', cap: 'Y', hint: '+Z', words: 'Link 1 start point +Z' },
  { group: 'start', name: 'H', vk: 0x48, key: 'H', cap: 'H', hint: '−Z', words: 'Link 1 start point −Z' },
  { group: 'start', name: 'J', vk: 0x4a, key: 'J', cap: 'J', hint: '+X', words: 'Link 1 start point +X' },
  { group: 'start', name: 'G', vk: 0x47, key: 'G', cap: 'G', hint: '−X', words: 'Link 1 start point −X' },
  { group: 'start', name: 'I', vk: 0x49, key: 'I', cap: 'I', hint: '+Y', words: 'Link 1 start point +Y' },
  { group: 'start', name: 'K', vk: 0x4b, key: 'K', cap: 'K', hint: '−Y', words: 'Link 1 start point −Y' },
  { group: 'target', name: 'NUMPAD8', vk: 0x68, key: 'keypad 8', cap: '8', hint: '+Z', words: 'Target +Z' },
  { group: 'target', name: 'NUMPAD2', vk: 0x62, key: 'keypad 2', cap: '2', hint: '−Z', words: 'Target −Z' },
  { group: 'target', name: 'NUMPAD6', vk: 0x66, key: 'keypad 6', cap: '6', hint: '+X', words: 'Target +X' },
  { group: 'target', name: 'NUMPAD4', vk: 0x64, key: 'keypad 4', cap: '4', hint: '−X', words: 'Target −X' },
  { group: 'target', name: 'NUMPAD7', vk: 0x67, key: 'keypad 7', cap: '7', hint: '+Y', words: 'Target +Y' },
  { group: 'target', name: 'NUMPAD1', vk: 0x61, key: 'keypad 1', cap: '1', hint: '−Y', words: 'Target −Y' },
  { group: 'solve', name: 'RETURN', vk: 0x0d, key: 'Enter', cap: 'Enter', hint: 'solve', words: 'Solve the chain' },
];

// The accessible name of a key's button: the program's words, the key in parentheses.
export const keyButtonName = (entry) => `${entry.words} (${entry.key})`;

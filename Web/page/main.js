// The page's start: fits the scene to the screen (scene-fit.js), loads the program's files once
// (the WebAssembly module, compiled once, and its packed data, with a progress bar), then runs
// the program in a page session (session.js); when the program ends, says why in words with its
// exit code and offers "Start again", which runs it afresh from the compiled module without
// loading anything again. Every run records its session (QUORVANE_RECORD) in the module's memory
// file system; "Save recording" offers it as a download that the native headless program
// replays. Once the program has loaded, a service worker (service-worker.js) keeps the page's
// files for the next visits, with or without a network.
//
// With ?test-hook in the address, window.quorvaneTestHook lets the page's tests watch the frames
// and the end of a run (test-hook.js); without it there is no such object.

import { ConsolePanel } from './console-panel.js';
import { KeyButtons, refuseTouchGestures } from './key-buttons.js';
import { SceneFit } from './scene-fit.js';
import { PageSession } from './session.js';
import { TestHook } from './test-hook.js';

const WASM_FILE = 'quorvane.wasm';
const DATA_FILE = 'quorvane.data'; // the program's files (its fonts), packed by emscripten
const SCRIPT_FILE = './quorvane.js';
const RECORDING_FILE = '/session-recording.txt';

const element = (id) => document.getElementById(id);
const view = {
  canvas: element('scene'),
  menuBar: element('menu-bar'),
  dialogs: element('dialogs'),
  console: null,
};
const loading = element('loading');
const loadingText = element('loading-text');
const loadingProgress = element('loading-progress');
const ended = element('ended');
const endedText = element('ended-text');
const saveButton = element('save-recording');

const hook = new URLSearchParams(window.location.search).has('test-hook') ? new TestHook() : null;
if (hook) {
  window.quorvaneTestHook = hook;
}

let session = null;
let module = null; // the module of the current or last run
let keyButtons = null;
let sceneFit = null;

class LoadError extends Error {}

function showLoadError(message) {
  loading.hidden = false;
  loading.classList.add('failed');
  loadingProgress.hidden = true;
  loadingText.setAttribute('role', 'alert');
  loadingText.textContent = message;
}

// Downloads of several files, with one progress bar for all of them.
class Downloads {
  constructor() {
    this.expected = new Map(); // file -> bytes expected (0 while unknown)
    this.received = new Map();
  }

  update() {
    let expected = 0;
    let received = 0;
    for (const [file, size] of this.expected) {
      expected += size;
      received += this.received.get(file) || 0;
    }
    loadingProgress.value = expected > 0 ? received / expected : 0;
  }

  // The file's bytes.
  async fetch(file) {
    this.expected.set(file, 0);
    let response;
    try {
      response = await fetch(file);
    } catch (error) {
      throw new LoadError(`The program file ${file} could not be loaded: ${error.message}.`);
    }
    if (!response.ok) {
      throw new LoadError(`The program file ${file} could not be loaded: the server answered ${response.status} ${response.statusText}.`);
    }
    const total = Number(response.headers.get('Content-Length')) || 0;
    if (!response.body || total === 0) {
      return new Uint8Array(await response.arrayBuffer());
    }
    this.expected.set(file, total);
    const reader = response.body.getReader();
    const bytes = new Uint8Array(total);
    let received = 0;
    for (;;) {
      const { done, value } = await reader.read();
      if (done) {
        break;
      }
      if (received + value.length > total) {
        throw new LoadError(`The program file ${file} is longer than the server said.`);
      }
      bytes.set(value, received);
      received += value.length;
      this.received.set(file, received);
      this.update();
    }
    return bytes.subarray(0, received);
  }
}

async function load() {
  if (typeof WebAssembly !== 'object' || typeof WebAssembly.instantiate !== 'function') {
    throw new LoadError('This browser cannot run WebAssembly, which Quorvane needs. A current Firefox, Chrome, Edge or Safari can.');
  }
  loadingText.textContent = 'Loading Quorvane…';
  const downloads = new Downloads();
  const [bytes, data, script] = await Promise.all([
    downloads.fetch(WASM_FILE),
    downloads.fetch(DATA_FILE),
    import(SCRIPT_FILE).catch((error) => {
      throw new LoadError(`The program file quorvane.js could not be loaded: ${error.message}`);
    }),
  ]);
  loadingText.textContent = 'Starting Quorvane…';
  let compiled;
  try {
    compiled = await WebAssembly.compile(bytes);
  } catch (error) {
    throw new LoadError(`The program file ${WASM_FILE} is damaged: ${error.message}`);
  }
  return { compiled, data, create: script.default };
}

// Why the program ended, as far as its exit code tells (Portable/internal/portable/exit_codes.h).
function endedWords(code) {
  switch (code) {
    case 0:
      return 'Quorvane has ended normally';
    case 58:
      return 'Quorvane has ended: closing its debug console ends it, as on the desktop';
    case -1:
      return 'Quorvane could not start';
    case 1:
      return 'Quorvane has ended, but a file it was asked to write could not be written';
    case 2:
      return 'Quorvane refused to run';
    default:
      return 'Quorvane has ended';
  }
}

function onEnded(code) {
  if (!session || session.over) {
    return;
  }
  session.finish();
  keyButtons.setIdle(true);
  endedText.textContent = `${endedWords(code)} (exit code ${code}).`;
  ended.hidden = false;
  element('start-again').focus();
  if (hook) {
    hook.ended(code);
  }
}

function onFailed(error) {
  if (!session || session.over) {
    return;
  }
  session.finish();
  keyButtons.setIdle(true);
  endedText.textContent = `Quorvane stopped because of an error: ${error && error.message ? error.message : error}`;
  ended.hidden = false;
  element('start-again').focus();
  if (hook) {
    hook.failed(String(error && error.message ? error.message : error));
  }
}

function run(program) {
  ended.hidden = true;
  keyButtons.setIdle(false);
  view.console.close();
  const current = new PageSession(view, {
    presented: (count, milliseconds, changed) => {
      if (changed) {
        sceneFit.frameChanged();
      }
      if (hook) {
        hook.presented(count, milliseconds, changed);
      }
    },
  });
  session = current;
  if (hook) {
    hook.started(current);
  }
  const diagnostics = [];
  const options = {
    quorvanePage: current,
    noExitRuntime: false,
    // The module's standard output is the program's, which goes nowhere until it attaches a
    // console (the console device shows that); standard error is kept for an error message.
    print: () => {},
    printErr: (text) => diagnostics.push(text),
    instantiateWasm: (imports, done) => {
      WebAssembly.instantiate(program.compiled, imports).then((instance) => done(instance, program.compiled),
        (error) => onFailed(error));
      return {};
    },
    // The packed files come from the download made once for every run.
    getPreloadedPackage: (name) => (name.endsWith(DATA_FILE) ? program.data.slice().buffer : null),
    preRun: [(started) => {
      started.ENV.QUORVANE_RECORD = RECORDING_FILE;
    }],
    onExit: (code) => {
      if (session === current) {
        onEnded(code);
      }
    },
    onAbort: (what) => {
      if (session === current) {
        onFailed(diagnostics.length > 0 ? diagnostics.join('\n') : what);
      }
    },
  };
  program.create(options).then((started) => {
    if (session === current) {
      module = started;
      saveButton.disabled = false;
    }
  }, (error) => onFailed(error));
  loading.hidden = true;
  view.canvas.focus({ preventScroll: true });
}

function recordingText() {
  if (!module) {
    return '';
  }
  try {
    return module.FS.readFile(RECORDING_FILE, { encoding: 'utf8' });
  } catch {
    return '';
  }
}

// The recording's bytes as the program wrote them: its typed texts are Windows-1252, which a
// decoding on the way (as UTF-8) would turn into replacement characters.
function recordingBytes() {
  if (!module) {
    return new Uint8Array(0);
  }
  try {
    return module.FS.readFile(RECORDING_FILE);
  } catch {
    return new Uint8Array(0);
  }
}

function saveRecording() {
  const bytes = recordingBytes();
  if (bytes.length === 0) {
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'text/plain' }));
  link.download = 'quorvane-session.txt';
  document.body.append(link);
  link.click();
  link.remove();
  window.setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

async function start() {
  view.console = new ConsolePanel(element('console-window'), () => session && session.closeConsoleByUser());
  keyButtons = new KeyButtons(element('controls'), element('controls-toggle'),
    (vk, action) => session && session.sendKey(vk, action), () => sceneFit && sceneFit.requestFit());
  sceneFit = new SceneFit({
    desk: element('desk'),
    stage: element('stage'),
    canvas: view.canvas,
    view: element('scene-view'),
    menuBar: view.menuBar,
    side: element('side'),
    controls: element('controls'),
  }, showWhereTheControlsAre);
  view.canvas.addEventListener('pointerdown', () => view.canvas.focus({ preventScroll: true }));
  view.canvas.addEventListener('touchstart', refuseTouchGestures, { passive: false });
  view.canvas.addEventListener('keydown', () => keyButtons.keyboardSeen(), { once: true });
  saveButton.addEventListener('click', saveRecording);
  if (hook) {
    hook.recordingText = recordingText;
  }
  let program;
  try {
    program = await load();
  } catch (error) {
    showLoadError(error instanceof LoadError ? error.message : `Quorvane could not start: ${error.message}`);
    if (hook) {
      hook.failed(error.message);
    }
    return;
  }
  element('start-again').addEventListener('click', () => run(program));
  run(program);
  keepForOffline();
}

function showWhereTheControlsAre(where) {
  element('hint-controls').textContent = keyButtons.isShown()
    ? `, and the buttons ${where} it press them by touch, mouse or pen`
    : ', and "Show controls" brings buttons that press them by touch, mouse or pen';
}

// The service worker keeps the page's files once they have all loaded, so that the next visits
// open without a network. The page runs as well without it (an address that is not secure, a
// browser that refuses it), so a refusal is not an error.
function keepForOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) {
    return;
  }
  navigator.serviceWorker.register('service-worker.js').catch(() => {});
}

start();

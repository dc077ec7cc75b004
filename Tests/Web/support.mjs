// What the page's tests and benchmarks share: a static server for build/web on 127.0.0.1, Debian's
// Chromium driven by playwright-core (installed from this folder's lockfile by run.sh), pages
// that fail the test on any console message, page error or failed request, the native headless
// program run on a script, and PNG files read into pixels.
//
// Settings (run.sh sets them): QUORVANE_WEB_DIR (build/web), QUORVANE_NATIVE (the native
// program), QUORVANE_PLAYWRIGHT (the folder whose node_modules holds playwright-core),
// QUORVANE_TEST_OUT (a folder for the files a test leaves).

import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import path from 'node:path';
import { after, before } from 'node:test';
import zlib from 'node:zlib';

function setting(name) {
  const value = process.env[name];
  if (!value) {
    throw new Error(`${name} is not set (Tests/Web/run.sh sets it)`);
  }
  return value;
}

export const webDir = () => setting('QUORVANE_WEB_DIR');
export const outDir = () => setting('QUORVANE_TEST_OUT');

const TYPES = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.ttf': 'font/ttf',
  '.webmanifest': 'application/manifest+json',
};

// Serves the folder as any static host would, on 127.0.0.1 only. Resolves to { url, close }.
export function serveFolder(folder) {
  const root = path.resolve(folder);
  const server = http.createServer((request, response) => {
    const address = new URL(request.url, 'http://127.0.0.1');
    const relative = decodeURIComponent(address.pathname).replace(/\/$/, '/index.html');
    const file = path.resolve(root, `.${relative}`);
    if (!file.startsWith(`${root}${path.sep}`) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end('not found');
      return;
    }
    const body = fs.readFileSync(file);
    response.writeHead(200, {
      'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': body.length,
    });
    response.end(body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      resolve({ url: `http://127.0.0.1:${server.address().port}/`, close: () => new Promise((done) => server.close(done)) });
    });
  });
}

export function launchChromium(extraArgs = []) {
  const require = createRequire(path.join(setting('QUORVANE_PLAYWRIGHT'), 'node_modules', '/'));
  const { chromium } = require('playwright-core');
  return chromium.launch({
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', ...extraArgs],
  });
}

// A page in a fresh context (options: viewport, deviceScaleFactor, isMobile, hasTouch). Every console message, page error, failed request and error answer
// is collected in page.problems, which checkQuiet() turns into a failure.
export async function openPage(browser, url, options = {}) {
  const context = await browser.newContext({
    viewport: options.viewport || { width: 1280, height: 900 },
    deviceScaleFactor: options.deviceScaleFactor || 1,
    isMobile: options.isMobile || false,
    hasTouch: options.hasTouch || false,
    acceptDownloads: true,
  });
  const page = await context.newPage();
  page.problems = [];
  page.on('console', (message) => page.problems.push(`console ${message.type()}: ${message.text()}`));
  page.on('pageerror', (error) => page.problems.push(`page error: ${error.message}`));
  page.on('requestfailed', (request) => page.problems.push(`request failed: ${request.url()}: ${request.failure()?.errorText}`));
  page.on('response', (response) => {
    if (response.status() >= 400) {
      page.problems.push(`${response.status()} for ${response.url()}`);
    }
  });
  await page.goto(url);
  return page;
}

// Fails when the page was not quiet, and closes it either way.
export async function checkQuiet(page) {
  const problems = page.problems.slice();
  await page.context().close();
  if (problems.length > 0) {
    throw new Error(`the page was not quiet:\n${problems.join('\n')}`);
  }
}

// Waits until the run has presented `frame` frames (counted from its start).
export async function waitForFrame(page, frame) {
  await page.evaluate((n) => window.quorvaneTestHook.waitForFrame(n), frame);
  const state = await page.evaluate(() => ({ error: window.quorvaneTestHook.error }));
  if (state.error) {
    throw new Error(`the program failed: ${state.error}`);
  }
}

export const framesNow = (page) => page.evaluate(() => window.quorvaneTestHook.frames);

// Waits for `count` more frames than the run has now.
export async function waitFrames(page, count) {
  await waitForFrame(page, (await framesNow(page)) + count);
}

// A keypad digit key as the keyboard sends it with Num Lock on (the key's character is the digit;
// Playwright's own keypad keys are those of Num Lock off). type: 'down', 'repeat' or 'up'.
export async function keypadKey(page, digit, type) {
  page.devtools ??= await page.context().newCDPSession(page);
  await page.devtools.send('Input.dispatchKeyEvent', {
    type: type === 'up' ? 'keyUp' : 'rawKeyDown',
    code: `Numpad${digit}`,
    key: String(digit),
    windowsVirtualKeyCode: 0x60 + digit,
    nativeVirtualKeyCode: 0x60 + digit,
    location: 3,
    autoRepeat: type === 'repeat',
  });
}

export const consoleText = (page) => page.evaluate(() => window.quorvaneTestHook.consoleText());

// The canvas as { width, height, rgba: Buffer }.
export async function canvasImage(page) {
  const { width, height, base64 } = await page.evaluate(() => window.quorvaneTestHook.canvasPixels());
  return { width, height, rgba: Buffer.from(base64, 'base64') };
}

// The page's session recording, through its "Save recording" button, as a file in outDir.
export async function saveRecording(page, name) {
  const [download] = await Promise.all([page.waitForEvent('download'), page.click('#save-recording')]);
  const file = path.join(outDir(), name);
  await download.saveAs(file);
  return file;
}

// Runs the native program headless on a script file, on the virtual clock. Resolves to its
// console transcript and last frame (decoded); rejects when it does not end with 0.
export async function runNative(scriptFile, name) {
  const out = path.join(outDir(), `${name}-native`);
  fs.rmSync(out, { recursive: true, force: true });
  fs.mkdirSync(out, { recursive: true });
  const lastFrame = path.join(out, 'last-frame.png');
  const child = spawn(setting('QUORVANE_NATIVE'), [], {
    env: {
      ...process.env,
      QUORVANE_PLATFORM: 'headless',
      QUORVANE_CLOCK: 'virtual',
      QUORVANE_SCRIPT: scriptFile,
      QUORVANE_OUT: out,
      QUORVANE_LAST_FRAME: lastFrame,
    },
    stdio: ['ignore', 'ignore', 'pipe'],
    timeout: 60000,
  });
  let errors = '';
  child.stderr.on('data', (chunk) => {
    errors += chunk;
  });
  const status = await new Promise((resolve, reject) => {
    child.once('error', reject);
    child.once('close', resolve);
  });
  if (status !== 0) {
    throw new Error(`the native program ended with ${status}: ${errors}`);
  }
  return {
    console: fs.readFileSync(path.join(out, 'console.txt'), 'utf8'),
    lastFrame: readPng(lastFrame),
  };
}

// A PNG file of 8-bit RGB or RGBA (as the platform writes them) as { width, height, rgba }.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0;
  let height = 0;
  let colourType = 0;
  const compressed = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const type = data.toString('latin1', at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      if (body[8] !== 8 || (body[9] !== 2 && body[9] !== 6) || body[12] !== 0) {
        throw new Error(`${file}: not an 8-bit RGB or RGBA PNG without interlacing`);
      }
      colourType = body[9];
    } else if (type === 'IDAT') {
      compressed.push(body);
    }
    at += 12 + length;
  }
  const raw = zlib.inflateSync(Buffer.concat(compressed));
  const channels = colourType === 6 ? 4 : 3;
  const stride = width * channels;
  const rows = Buffer.alloc(stride * height);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; ++x) {
      const left = x >= channels ? rows[y * stride + x - channels] : 0;
      const up = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const upLeft = y > 0 && x >= channels ? rows[(y - 1) * stride + x - channels] : 0;
      let predicted = 0;
      if (filter === 1) {
        predicted = left;
      } else if (filter === 2) {
        predicted = up;
      } else if (filter === 3) {
        predicted = (left + up) >> 1;
      } else if (filter === 4) {
        const p = left + up - upLeft;
        const pa = Math.abs(p - left);
        const pb = Math.abs(p - up);
        const pc = Math.abs(p - upLeft);
        predicted = pa <= pb && pa <= pc ? left : pb <= pc ? up : upLeft;
      }
      rows[y * stride + x] = (line[x] + predicted) & 0xff;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; ++i) {
    rgba[i * 4] = rows[i * channels];
    rgba[i * 4 + 1] = rows[i * channels + 1];
    rgba[i * 4 + 2] = rows[i * channels + 2];
    rgba[i * 4 + 3] = channels === 4 ? rows[i * channels + 3] : 255;
  }
  return { width, height, rgba };
}

// Where two images differ: null when they are the same, else a sentence.
export function imageDifference(actual, expected) {
  if (actual.width !== expected.width || actual.height !== expected.height) {
    return `the sizes differ: ${actual.width}x${actual.height}, expected ${expected.width}x${expected.height}`;
  }
  let count = 0;
  let first = -1;
  for (let i = 0; i < actual.rgba.length; i += 4) {
    if (actual.rgba.readUInt32BE(i) !== expected.rgba.readUInt32BE(i)) {
      ++count;
      if (first < 0) {
        first = i / 4;
      }
    }
  }
  if (count === 0) {
    return null;
  }
  const x = first % actual.width;
  const y = Math.floor(first / actual.width);
  return `${count} pixels differ, the first at (${x}, ${y})`;
}

// The console's text as two runs of the program can agree on it: the solve's measured time is
// taken out (the page runs on the real clock, the native replay on the virtual one), and so is
// the sign of a not-a-number, which is the processor's (an x86 invalid operation makes a
// negative one; WebAssembly leaves the sign unspecified).
export const comparable = (text) => text
  .replace(/Algorithm Time: \d+ milliseconds/g, 'Algorithm Time: N milliseconds')
  .replace(/-nan\b/g, 'nan');

// Fingers on the screen through the DevTools protocol, as a touch screen sends them: `points`
// are the fingers down after this event ([{ x, y, id }], none for the last lift).
export async function touch(page, type, points = []) {
  page.devtools ??= await page.context().newCDPSession(page);
  await page.devtools.send('Input.dispatchTouchEvent', { type, touchPoints: points.map((point) => ({ ...point, radiusX: 4, radiusY: 4, force: 1 })) });
}

// The middle of what a locator finds, in CSS pixels of the viewport.
export async function middleOf(locator) {
  const box = await locator.boundingBox();
  return { x: box.x + box.width / 2, y: box.y + box.height / 2 };
}

// A tap: one finger down on the locator's middle and up again.
export async function tap(page, locator, id = 1) {
  const at = await middleOf(locator);
  await touch(page, 'touchStart', [{ ...at, id }]);
  await touch(page, 'touchEnd');
}

// Chooses a menu's item with the mouse.
export async function menu(page, top, item) {
  await page.getByRole('menuitem', { name: top, exact: true }).click();
  await page.getByRole('menuitem', { name: item, exact: true }).click();
}

// The page's console and canvas against the native replay of the page's own recording; the
// recording's text.
export async function expectNativeReplay(page, name) {
  const recording = await saveRecording(page, `${name}.txt`);
  const native = await runNative(recording, name);
  assert.equal(comparable(await consoleText(page)), comparable(native.console));
  assert.equal(imageDifference(await canvasImage(page), native.lastFrame), null);
  return fs.readFileSync(recording, 'utf8');
}

// For a test file: the page's folder served and Chromium started before its tests, both stopped
// after them. Returns { server, browser }, filled in once the tests start.
export function sharedServerAndBrowser() {
  const shared = { server: null, browser: null };
  before(async () => {
    fs.mkdirSync(outDir(), { recursive: true });
    shared.server = await serveFolder(webDir());
    shared.browser = await launchChromium();
  });
  after(async () => {
    await shared.browser?.close();
    await shared.server?.close();
  });
  return shared;
}

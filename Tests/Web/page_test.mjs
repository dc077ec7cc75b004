// The web page in headless Chromium, against the native headless program: the first frame, held
// keys and Enter, the New Chain dialog, the help boxes, the end of a run and Start again, the
// saved recording, the on-screen keypad, and which keys keep their browser meaning. The page
// opens with ?test-hook (page/test-hook.js) so that a test can wait for frame N. Every page must
// stay quiet: any console message, page error or failed request fails its test.
//
// Where the page's run is compared with a native one, the native program replays the recording
// that the page saved (its "Save recording" button): the same keys at the same frames.

import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  canvasImage, checkQuiet, consoleText, expectNativeReplay, framesNow, imageDifference, keypadKey, menu,
  openPage, outDir, readPng, runNative, saveRecording, serveFolder, waitForFrame, waitFrames, webDir,
  sharedServerAndBrowser,
} from './support.mjs';

const shared = sharedServerAndBrowser();

const hookUrl = () => `${shared.server.url}?test-hook`;

async function startedPage(options) {
  const page = await openPage(shared.browser, hookUrl(), options);
  await waitForFrame(page, 1);
  return page;
}

// Holds a key for about `frames` frames, with the keyboard's auto-repeat every other frame.
// code: a KeyboardEvent.code, or a keypad digit (a number) as typed with Num Lock on.
async function holdKey(page, code, frames) {
  const press = (type) => (typeof code === 'number' ? keypadKey(page, code, type)
    : type === 'up' ? page.keyboard.up(code) : page.keyboard.down(code));
  const until = (await framesNow(page)) + frames;
  await press('down');
  while ((await framesNow(page)) < until) {
    await waitFrames(page, 2);
    await press('repeat');
  }
  await press('up');
  await waitFrames(page, 2);
}

function writeScript(name, text) {
  const file = path.join(outDir(), name);
  fs.writeFileSync(file, text);
  return file;
}

describe('the page', { timeout: 90000 }, () => {
  test('shows the native start-up frame, with the caption as the title and the icon', async () => {
    const page = await startedPage();
    const native = await runNative(writeScript('empty.txt', ''), 'startup');
    assert.equal(imageDifference(await canvasImage(page), native.lastFrame), null);
    assert.equal(await page.title(), 'Quorvane - Orlenby - Engineering Test');
    assert.match(await page.locator('link[rel=icon]').first().getAttribute('href'), /quorvane-32x32\.png$/);
    await checkQuiet(page);
  });

  test('the page\'s folder carries the program\'s licence beside the fonts\' and serves it', async () => {
    const licence = fs.readFileSync(new URL('../../LICENSE', import.meta.url), 'utf8');
    assert.equal(fs.readFileSync(path.join(webDir(), 'LICENSE'), 'utf8'), licence);
    assert.ok(fs.statSync(path.join(webDir(), 'fonts', 'LICENSE')).size > 0);
    const served = await fetch(`${shared.server.url}LICENSE`);
    assert.equal(served.status, 200);
    assert.equal(await served.text(), licence);
  });

  test('the picture on the screen is the program\'s frame, the canvas focused or not', async () => {
    // A window that holds the scene at one CSS pixel a frame pixel.
    const page = await openPage(shared.browser, hookUrl(), { viewport: { width: 1600, height: 1300 } });
    await waitForFrame(page, 1);
    const scene = page.locator('#scene');
    for (const focused of [false, true]) {
      if (focused) {
        await scene.focus();
      } else {
        await scene.evaluate((canvas) => canvas.blur());
      }
      assert.equal(await scene.evaluate((canvas) => canvas.matches(':focus-visible')), focused);
      const file = path.join(outDir(), `screen-${focused ? 'focused' : 'unfocused'}.png`);
      await scene.screenshot({ path: file });
      assert.equal(imageDifference(readPng(file), await canvasImage(page)), null, focused ? 'focused' : 'unfocused');
    }
    await checkQuiet(page);
  });

  test('held D, keypad 8 and Enter give the native trace and the native frame', async () => {
    const page = await startedPage();
    await menu(page, 'File', 'Open Debug Console');
    await page.locator('#scene').focus();
    await holdKey(page, 'KeyD', 20);
    await holdKey(page, 8, 15);
    await page.keyboard.press('Enter');
    await waitFrames(page, 3);
    const text = await consoleText(page);
    assert.match(text, /Position of Link 2 End: \(/);
    assert.match(text, /Quorvane Algorithm Time: \d+ milliseconds/);
    const recording = await expectNativeReplay(page, 'held-keys');
    assert.match(recording, /^down D$/m);
    assert.match(recording, /^repeat D$/m);
    assert.match(recording, /^down NUMPAD8$/m);
    assert.match(recording, /^up RETURN$/m);
    await checkQuiet(page);
  });

  test('New Chain through the menu: OK, Escape, an unreachable chain, as native', async () => {
    const page = await startedPage();
    await menu(page, 'File', 'Open Debug Console');
    await menu(page, 'File', 'New Chain');
    const dialog = page.getByRole('dialog', { name: 'New Chain' });
    const first = dialog.getByLabel('Link 1 Length:');
    const second = dialog.getByLabel('Link 2 Length:');
    // The keyboard starts on OK, the template's first tab stop, as on Windows: digits typed at
    // once go into no edit. Tab walks the template's order, round again.
    const focused = () => page.evaluate(() => {
      const element = document.activeElement;
      return element.labels && element.labels.length > 0 ? element.labels[0].textContent : element.textContent;
    });
    const ok = dialog.getByRole('button', { name: 'OK', exact: true });
    assert.equal(await ok.evaluate((button) => button === document.activeElement), true);
    await page.keyboard.type('73');
    assert.equal(await first.inputValue(), '');
    assert.equal(await second.inputValue(), '');
    const order = [];
    for (let i = 0; i < 4; ++i) {
      await page.keyboard.press('Tab');
      order.push(await focused());
    }
    assert.deepEqual(order, ['Cancel', 'Link 1 Length:', 'Link 2 Length:', 'OK']);
    assert.equal(await first.getAttribute('maxlength'), '32767');
    await first.fill('3');
    await second.fill('2');
    await dialog.getByRole('button', { name: 'OK', exact: true }).click();
    await waitFrames(page, 2);
    assert.match(await consoleText(page), /New Chain; Link 1 Length: 3\.000000, Link 2 Length: 2\.000000\n/);

    // Escape cancels; the edits are empty again; keys pressed in the dialog never reach the scene.
    await menu(page, 'File', 'New Chain');
    assert.equal(await first.inputValue(), '');
    assert.equal(await second.inputValue(), '');
    await first.fill('5');
    const before = await canvasImage(page);
    await dialog.getByRole('button', { name: 'Cancel', exact: true }).focus();
    await page.keyboard.down('KeyD');
    await page.keyboard.press('Escape');
    await page.keyboard.up('KeyD');
    await waitFrames(page, 10);
    assert.equal(imageDifference(await canvasImage(page), before), null);
    assert.equal(await dialog.count(), 0);
    assert.match(await consoleText(page), /New Chain; Link 1 Length: 3\.000000, Link 2 Length: 2\.000000\n(?![\s\S]*New Chain; Link 1 Length: 5)/);

    // An unreachable chain: lengths 0.1 and 0.1 cannot reach the target.
    await menu(page, 'File', 'New Chain');
    await first.fill('0.1');
    await second.fill('0.1');
    await page.keyboard.press('Enter');
    await waitFrames(page, 2);
    await page.keyboard.press('Enter');
    await waitFrames(page, 3);
    assert.match(await consoleText(page), /Position of Link 2 End: \(-?nan, -?nan, -?nan\)/);
    await expectNativeReplay(page, 'new-chain');
    await checkQuiet(page);
  });

  test('How To and About show the program\'s texts', async () => {
    const page = await startedPage();
    const texts = {
      'How To': 'Menu:\n'
        + 'File -> New Chain - Open a dialog box to create a new chain of inputted lengths\n'
        + 'File -> Open Debug Console - Opens a console window for debug information such as algorithm time\n'
        + 'File -> Close Debug Console - Closes the debug console window\n'
        + '\n'
        + 'Instructions:\n'
        + 'The camera uses spherical coordinates and moves using the keys: W, A, D, S, R, F.\n'
        + 'The first link\'s starting point moves using the keys: Y, G, J, H, I, K.\n'
        + 'The target moves using the keys: NumPad1, NumPad2, NumPad4, NumPad6, NumPad7, NumPad8\n'
        + 'Press Enter to solve the chain.',
      About: 'Quorvane Engineer Test\n'
        + 'Author: Orlenby\n'
        + 'Built with C++17, CMake and Visual Studio / MinGW-w64\n'
        + 'Uses DirectX SDK (June 2010)\n'
        + '\n'
        + 'I went with an IK closed-form solution method for the solution which finds the exact angles of the links '
        + 'to a configuration. I first rotate the target onto the XZ plane along the Z axis. Then, I solve for the '
        + 'rotated target on the XZ plane. Lastly, I rotate the target back to the original position, but now I can '
        + 'also use the same rotations on the links. I do not show the links if I cannot find a solution.',
    };
    for (const [caption, text] of Object.entries(texts)) {
      await menu(page, 'Help', caption);
      const box = page.getByRole('dialog', { name: caption });
      assert.equal(await box.locator('.message-text').textContent(), text);
      assert.equal(await box.locator('.message-icon.information').count(), 1);
      assert.equal(await box.getByRole('button', { name: 'OK' }).evaluate((ok) => ok === document.activeElement), true);
      await page.keyboard.press('Enter');
      await box.waitFor({ state: 'detached' });
    }
    await checkQuiet(page);
  });

  test('the console\'s close box ends with 58, File > Exit with 0, Start again starts afresh', async () => {
    const page = await startedPage();
    const startup = await canvasImage(page);
    await menu(page, 'File', 'Open Debug Console');
    const panel = page.getByRole('log', { name: 'Quorvane Debug Console' });
    await panel.waitFor();
    await page.locator('#scene').focus();
    await holdKey(page, 'KeyW', 5);
    await holdKey(page, 'KeyA', 10);
    await page.getByRole('button', { name: /Close the console/ }).click();
    await page.evaluate(() => window.quorvaneTestHook.waitForEnd());
    assert.equal(await page.evaluate(() => window.quorvaneTestHook.exitCode), 58);
    assert.match(await page.locator('#ended-text').textContent(), /^Quorvane has ended: closing its debug console ends it, as on the desktop \(exit code 58\)\.$/);
    assert.equal(await page.locator('#console-window').isHidden(), true);

    const requests = [];
    page.on('request', (request) => requests.push(request.url()));
    await page.getByRole('button', { name: 'Start again' }).click();
    await waitForFrame(page, 2);
    assert.deepEqual(requests, [], 'Start again loaded files again');
    assert.equal(imageDifference(await canvasImage(page), startup), null);
    assert.equal(await page.locator('#ended').isHidden(), true);
    await menu(page, 'File', 'Exit');
    await page.evaluate(() => window.quorvaneTestHook.waitForEnd());
    assert.equal(await page.evaluate(() => window.quorvaneTestHook.exitCode), 0);
    assert.match(await page.locator('#ended-text').textContent(), /^Quorvane has ended normally \(exit code 0\)\.$/);
    await checkQuiet(page);
  });

  test('a saved recording of camera moves, the dialog and a box replays natively to the same frame', async () => {
    const page = await startedPage();
    await page.locator('#scene').focus();
    await holdKey(page, 'KeyS', 8);
    await holdKey(page, 'KeyR', 6);
    await menu(page, 'File', 'New Chain');
    await page.getByLabel('Link 1 Length:').fill('1.5');
    await page.getByLabel('Link 2 Length:').fill('0.75');
    await page.keyboard.press('Enter');
    await waitFrames(page, 2);
    await menu(page, 'Help', 'About');
    const about = page.getByRole('dialog', { name: 'About' });
    await about.waitFor(); // the program opens it in its next frame
    await page.keyboard.press('Escape');
    await about.waitFor({ state: 'detached' });
    await page.locator('#scene').focus();
    await holdKey(page, 'KeyJ', 12);
    await holdKey(page, 7, 12);
    await page.keyboard.press('NumpadEnter');
    await waitFrames(page, 3);
    await expectNativeReplay(page, 'recording');
    await checkQuiet(page);
  });

  // The program's pace is one frame every 17 ms: 58.8 a second. The page's own stalls (a long
  // task, a hidden tab's timers that fire once a second) slow the frames while they last, and
  // the next second is at the pace again. A frame that changes nothing puts nothing on the canvas.
  test('frames keep the program\'s pace, only changes reach the canvas, and a stall leaves no slowness behind', async () => {
    const page = await startedPage();
    await waitForFrame(page, 30);
    const measure = async (milliseconds) => {
      const read = () => page.evaluate(() => {
        const hook = window.quorvaneTestHook;
        return { at: performance.now(), frames: hook.frames, changed: hook.changed, painted: hook.painted };
      });
      const before = await read();
      await page.waitForTimeout(milliseconds);
      const after = await read();
      const seconds = (after.at - before.at) / 1000;
      return {
        perSecond: (after.frames - before.frames) / seconds,
        changed: after.changed - before.changed,
        painted: after.painted - before.painted,
        frames: after.frames - before.frames,
      };
    };
    const atPace = (figures, what) => {
      assert.ok(figures.perSecond >= 55, `${what}: ${figures.perSecond.toFixed(1)} frames a second`);
      assert.ok(figures.perSecond <= 59.5, `${what}: ${figures.perSecond.toFixed(1)} frames a second, faster than the pace`);
    };

    // The program's stack handed back to the page: once a frame at rest, not once a millisecond.
    await page.evaluate(() => {
      const session = window.quorvaneTestHook.session;
      const sleepUntil = session.sleepUntil.bind(session);
      session.sleeps = 0;
      session.sleepUntil = (until, resume) => {
        ++session.sleeps;
        sleepUntil(until, resume);
      };
    });
    const rest = await measure(2000);
    const sleeps = await page.evaluate(() => window.quorvaneTestHook.session.sleeps);
    atPace(rest, 'at rest');
    assert.ok(sleeps <= rest.frames * 1.1 + 2, `${sleeps} sleeps in ${rest.frames} frames at rest`);
    assert.equal(rest.changed, 0, 'frames at rest changed the canvas');
    assert.equal(rest.painted, 0, 'the page painted at rest');

    await page.locator('#scene').focus();
    await page.keyboard.down('KeyD');
    const held = await measure(2000);
    await page.keyboard.up('KeyD');
    atPace(held, 'with D held');
    assert.ok(held.changed >= held.frames - 2, `${held.changed} of ${held.frames} frames with D held changed the canvas`);
    assert.ok(held.painted >= held.frames * 0.8, `${held.painted} paints for ${held.frames} frames with D held`);

    await page.evaluate(() => {
      const start = performance.now();
      while (performance.now() - start < 500) {
        // a long task of the page
      }
    });
    atPace(await measure(1000), 'the second after a 500 ms long task');

    // A hidden tab, for three seconds: its timers fire on the next whole second at the earliest;
    // shown again, each fires when it was due (at once if that has passed), as Chromium does.
    await page.evaluate(() => new Promise((resolve) => {
      const timer = window.setTimeout;
      const pending = new Map();
      window.setTimeout = (handler, delay) => {
        const due = performance.now() + delay;
        const id = timer(() => {
          pending.delete(id);
          handler();
        }, Math.max(delay, 1000 - (performance.now() % 1000)));
        pending.set(id, { handler, due });
        return id;
      };
      timer(() => {
        window.setTimeout = timer;
        for (const [id, { handler, due }] of pending) {
          window.clearTimeout(id);
          timer(handler, Math.max(0, due - performance.now()));
        }
        pending.clear();
        resolve();
      }, 3000);
    }));
    atPace(await measure(1000), 'the second after a hidden tab');
    await checkQuiet(page);
  });

  test('text typed into the dialog reaches the program in Windows-1252, the euro sign and its neighbours too', async () => {
    const page = await startedPage();
    await menu(page, 'File', 'New Chain');
    await page.getByLabel('Link 1 Length:').fill('1€„…');
    await page.keyboard.press('Escape');
    await page.getByRole('dialog', { name: 'New Chain' }).waitFor({ state: 'detached' });
    // The recording holds the program's own bytes of what it was given.
    const recording = fs.readFileSync(await saveRecording(page, 'windows-1252.txt'), 'latin1');
    assert.match(recording, /^type IDC_LINK1LENGTH 1\x80\x84\x85$/m);
    await checkQuiet(page);
  });

  test('the on-screen keypad holds keypad 8 like the key, and a pointer leaving the button lets go', async () => {
    const page = await startedPage();
    await menu(page, 'File', 'Open Debug Console');
    await page.locator('#scene').focus();
    const eight = page.getByRole('button', { name: 'Target +Z (keypad 8)' });
    const box = await eight.boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await waitFrames(page, 45); // past the auto-repeat's delay
    await page.mouse.move(box.x + box.width / 2, box.y - 60); // out of the button, still pressed
    // Chromium hands pointer moves over with the next animation frame, which on a busy machine
    // can come after the frames waited for below: wait for the button to let go first.
    await page.waitForFunction(() => !document.querySelector('.program-key.held'));
    await waitFrames(page, 3);
    const released = await canvasImage(page);
    await waitFrames(page, 10);
    assert.equal(imageDifference(await canvasImage(page), released), null, 'the target still moves');
    await page.mouse.up();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'scene');
    await page.getByRole('button', { name: 'Solve the chain (Enter)' }).click();
    await waitFrames(page, 3);
    const recording = await expectNativeReplay(page, 'keypad');
    assert.match(recording, /^down NUMPAD8$/m);
    assert.match(recording, /^repeat NUMPAD8$/m);
    assert.match(recording, /^up NUMPAD8$/m);
    assert.match(await consoleText(page), /Position of Link 2 End/);

    // More solves than the console shows lines: it stays scrolled to its end, in monospace.
    await page.locator('#scene').focus();
    for (let i = 0; i < 3; ++i) {
      await page.keyboard.press('Enter');
      await waitFrames(page, 2);
    }
    const log = page.getByRole('log', { name: 'Quorvane Debug Console' });
    await page.waitForFunction(() => {
      const element = document.getElementById('console-text');
      return element.scrollHeight > element.clientHeight && element.scrollTop + element.clientHeight >= element.scrollHeight - 1;
    });
    assert.match(await log.evaluate((element) => getComputedStyle(element).fontFamily), /Mono|monospace/);
    await expectNativeReplay(page, 'keypad-solves');

    // Hidden, and still hidden on the next visit.
    await page.getByRole('button', { name: 'Hide controls' }).click();
    assert.equal(await eight.isHidden(), true);
    await page.reload();
    await waitForFrame(page, 1);
    assert.equal(await page.getByRole('button', { name: 'Target +Z (keypad 8)' }).isHidden(), true);
    await page.getByRole('button', { name: 'Show controls' }).click();
    await checkQuiet(page);
  });

  test('the program\'s keys do not scroll the page; Tab and the others keep their meaning', async () => {
    const page = await startedPage({ viewport: { width: 900, height: 500 } });
    await page.evaluate(() => {
      window.keysSeen = [];
      window.addEventListener('keydown', (event) => window.keysSeen.push([event.code, event.defaultPrevented]));
    });
    await page.locator('#scene').focus();
    await page.evaluate(() => window.scrollTo(0, 0));
    for (const key of ['KeyS', 'KeyW', 'Enter', 'NumpadEnter']) {
      await page.keyboard.press(key);
    }
    for (const digit of [2, 8]) {
      await keypadKey(page, digit, 'down');
      await keypadKey(page, digit, 'up');
    }
    await waitFrames(page, 2);
    assert.equal(await page.evaluate(() => window.scrollY), 0);
    const program = Object.fromEntries(await page.evaluate(() => window.keysSeen.splice(0)));
    assert.deepEqual(program, { KeyS: true, KeyW: true, Enter: true, NumpadEnter: true, Numpad2: true, Numpad8: true });
    // With Num Lock off the keypad's 2 is the down arrow, which the program does not use: it
    // scrolls the page. So do Space and Page Down; Control+D stays the browser's.
    for (const key of ['Control+KeyD', 'Space', 'PageDown']) {
      await page.keyboard.press(key);
    }
    await page.keyboard.press('Numpad2');
    const others = await page.evaluate(() => window.keysSeen.splice(0));
    assert.deepEqual(others, [['ControlLeft', false], ['KeyD', false], ['Space', false], ['PageDown', false], ['Numpad2', false]]);
    await page.waitForFunction(() => window.scrollY > 0);
    await page.keyboard.press('Tab');
    assert.notEqual(await page.evaluate(() => document.activeElement.id), 'scene');
    await checkQuiet(page);
  });

  test('menus open from the keyboard: F10 or Alt, arrows, Enter, Escape', async () => {
    const page = await startedPage();
    await page.locator('#scene').focus();
    await page.keyboard.press('F10');
    const file = page.getByRole('menuitem', { name: 'File', exact: true });
    assert.equal(await file.evaluate((item) => item === document.activeElement), true);
    await page.keyboard.press('ArrowRight');
    await page.keyboard.press('Enter');
    assert.equal(await page.getByRole('menu', { name: 'Help' }).isVisible(), true);
    await page.keyboard.press('Escape');
    await page.keyboard.press('Escape');
    assert.equal(await page.evaluate(() => document.activeElement.id), 'scene');
    await page.keyboard.press('Alt');
    await page.keyboard.press('Enter');
    await page.keyboard.press('ArrowDown'); // from New Chain, past the separator
    await page.keyboard.press('Enter'); // File > Open Debug Console
    await page.getByRole('log', { name: 'Quorvane Debug Console' }).waitFor();
    assert.equal(await page.evaluate(() => document.activeElement.id), 'scene');
    await checkQuiet(page);
  });
  test('the menu bar as a menubar: Tab reaches it, Home and End, the mnemonics, disabled while a dialog is open', async () => {
    const page = await startedPage();
    const focusedName = () => page.evaluate(() => document.activeElement.textContent);
    await page.locator('#scene').focus();
    await page.keyboard.press('Shift+Tab');
    assert.equal(await focusedName(), 'File');
    await page.keyboard.press('End');
    assert.equal(await focusedName(), 'Help');
    await page.keyboard.press('Home');
    assert.equal(await focusedName(), 'File');
    // The title last moved to stays the bar's one place in the Tab order.
    await page.keyboard.press('ArrowRight');
    assert.deepEqual(await page.evaluate(() => [...document.querySelectorAll('.menu-title')].map((title) => title.tabIndex)), [-1, 0]);
    await page.keyboard.press('ArrowDown');
    await page.keyboard.press('End');
    assert.equal(await focusedName(), 'About');
    await page.keyboard.press('Escape');
    await page.keyboard.press('f'); // File's mnemonic opens it
    assert.equal(await page.getByRole('menu', { name: 'File' }).isVisible(), true);
    await page.keyboard.press('n'); // New Chain's, the only one: chosen
    const dialog = page.getByRole('dialog', { name: 'New Chain' });
    await dialog.waitFor();
    assert.equal(await page.getByRole('menuitem', { name: 'File', exact: true }).getAttribute('aria-disabled'), 'true');
    await page.keyboard.press('Escape');
    await dialog.waitFor({ state: 'detached' });
    await page.waitForFunction(() => !document.querySelector('.menu-title[aria-disabled]'));
    await checkQuiet(page);
  });
});

describe('loading', { timeout: 30000 }, () => {
  test('a missing program file and a browser without WebAssembly are said plainly', async () => {
    const folder = path.join(outDir(), 'no-wasm');
    fs.rmSync(folder, { recursive: true, force: true });
    fs.mkdirSync(folder);
    for (const name of fs.readdirSync(webDir())) {
      if (name !== 'quorvane.wasm') {
        fs.symlinkSync(path.join(webDir(), name), path.join(folder, name));
      }
    }
    const missing = await serveFolder(folder);
    try {
      const page = await openPage(shared.browser, missing.url);
      const message = page.getByRole('alert');
      await message.waitFor();
      assert.match(await message.textContent(), /The program file quorvane\.wasm could not be loaded: the server answered 404/);
      assert.deepEqual(page.problems.filter((problem) => !/quorvane\.wasm|404/.test(problem)), []);
      await page.context().close();
    } finally {
      await missing.close();
    }

    const context = await shared.browser.newContext();
    await context.addInitScript(() => {
      delete window.WebAssembly;
    });
    const page = await context.newPage();
    await page.goto(shared.server.url);
    assert.match(await page.getByRole('alert').textContent(), /This browser cannot run WebAssembly/);
    await context.close();
  });
});

describe('without the test hook', { timeout: 30000 }, () => {
  test('the page has no hook object and still runs quietly', async () => {
    const page = await openPage(shared.browser, shared.server.url);
    await page.locator('#loading').waitFor({ state: 'hidden' });
    await page.waitForTimeout(300);
    assert.equal(await page.evaluate(() => typeof window.quorvaneTestHook), 'undefined');
    await checkQuiet(page);
  });
});

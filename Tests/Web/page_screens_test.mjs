// The page on phones, tablets and laptops, in headless Chromium with touch contexts: the whole
// scene on the first screen at each size, every key of the program by touch (held keys as the
// native program replays them), menus and New Chain by taps, a swipe that goes nowhere, the
// frame's one-pixel lines on the screen when the scene is scaled down or by a fraction, and the
// page opening again with no network after a first visit.

import assert from 'node:assert/strict';
import path from 'node:path';
import { describe, test } from 'node:test';

import {
  canvasImage, checkQuiet, consoleText, expectNativeReplay, framesNow, middleOf, openPage, outDir,
  readPng, tap, touch, waitForFrame, waitFrames,
  sharedServerAndBrowser,
} from './support.mjs';

const shared = sharedServerAndBrowser();

const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const SCREENS = [
  { name: 'a phone upright', ...PHONE },
  { name: 'a phone sideways', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true },
  { name: 'a tablet upright', viewport: { width: 768, height: 1024 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'a tablet sideways', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
  { name: 'a laptop at 1.5', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5 },
];

async function startedPage(options) {
  const page = await openPage(shared.browser, `${shared.server.url}?test-hook`, options);
  await waitForFrame(page, 1);
  return page;
}

// Where the scene and the on-screen keys are, after the page has fitted them.
const layoutOf = (page) => page.evaluate(() => new Promise((resolve) => {
  window.requestAnimationFrame(() => window.requestAnimationFrame(() => {
    const box = (element) => {
      const rect = element.getBoundingClientRect();
      return { left: rect.left, top: rect.top, right: rect.right, bottom: rect.bottom, width: rect.width, height: rect.height };
    };
    resolve({
      width: document.documentElement.clientWidth,
      height: document.documentElement.clientHeight,
      scrollWidth: document.documentElement.scrollWidth,
      scene: box(document.getElementById('scene')),
      keys: [...document.querySelectorAll('.program-key')].map((key) => ({ name: key.getAttribute('aria-label'), ...box(key) })),
    });
  }));
}));

function expectOnScreen(layout, where, minimum) {
  const inside = (box) => box.left >= 0 && box.top >= 0 && box.right <= layout.width + 0.5 && box.bottom <= layout.height + 0.5;
  assert.ok(inside(layout.scene), `${where}: the scene ${JSON.stringify(layout.scene)} is not inside ${layout.width}x${layout.height}`);
  assert.ok(layout.scrollWidth <= layout.width, `${where}: the page scrolls sideways (${layout.scrollWidth} > ${layout.width})`);
  assert.equal(layout.keys.length, 19);
  for (const key of layout.keys) {
    assert.ok(inside(key), `${where}: ${key.name} is off the screen`);
    assert.ok(key.width >= minimum - 0.01 && key.height >= minimum - 0.01, `${where}: ${key.name} is ${key.width}x${key.height}`);
    assert.match(key.name, /^[A-Z][^()]+ \((?:[A-Z]|keypad [0-9]|Enter)\)$/);
  }
}

// Holds the buttons (accessible names) with one finger each, in order, for about `frames` frames,
// then lifts them all.
async function holdByTouch(page, names, frames) {
  const fingers = [];
  for (const [index, name] of names.entries()) {
    fingers.push({ ...(await middleOf(page.getByRole('button', { name, exact: true }))), id: index + 1 });
    await touch(page, 'touchStart', fingers);
    await waitFrames(page, 2);
  }
  const until = (await framesNow(page)) + frames;
  while ((await framesNow(page)) < until) {
    await waitFrames(page, 2);
  }
  await touch(page, 'touchEnd');
  await page.waitForFunction(() => !document.querySelector('.program-key.held'));
  await waitFrames(page, 2);
}

async function tapMenu(page, top, item) {
  await tap(page, page.getByRole('menuitem', { name: top, exact: true }));
  await tap(page, page.getByRole('menuitem', { name: item, exact: true }));
}

describe('on phones, tablets and laptops', { timeout: 90000 }, () => {
  test('the whole scene and every key are on the first screen at each size, and again after a rotation', async () => {
    for (const screen of SCREENS) {
      const page = await startedPage(screen);
      expectOnScreen(await layoutOf(page), screen.name, screen.isMobile ? 44 : 24);
      if (screen.name === 'a phone upright') {
        await page.setViewportSize({ width: 844, height: 390 });
        expectOnScreen(await layoutOf(page), 'a phone turned sideways', 44);
        await page.setViewportSize({ width: 390, height: 844 });
        expectOnScreen(await layoutOf(page), 'a phone turned back', 44);
        assert.match(await page.locator('#hint').textContent(), /the buttons below it press them by touch/);
      }
      if (screen.name === 'a laptop at 1.5') {
        assert.match(await page.locator('#hint').textContent(), /the buttons beside it press them/);
        assert.match(await page.locator('#hint').textContent(), /keypad keys move the target while\s+Num Lock is on/);
      }
      await checkQuiet(page);
    }
  });

  test('holding (D) by touch, then Enter by its button, and (D) with keypad 8 at once, replay natively', async () => {
    const page = await startedPage(PHONE);
    await tapMenu(page, 'File', 'Open Debug Console');
    await page.getByRole('log', { name: 'Quorvane Debug Console' }).waitFor();
    await holdByTouch(page, ['Camera rotate right (D)'], 40);
    await tap(page, page.getByRole('button', { name: 'Solve the chain (Enter)', exact: true }));
    await waitFrames(page, 3);
    assert.match(await consoleText(page), /Position of Link 2 End: \(/);
    assert.equal(await page.evaluate(() => document.activeElement.id), 'scene');
    let recording = await expectNativeReplay(page, 'touch-held');
    assert.match(recording, /^# Quorvane [^ ,]+, session recorded in the browser on /);
    assert.match(recording, /^down D$[\s\S]*^repeat D$[\s\S]*^up D$[\s\S]*^down RETURN$[\s\S]*^up RETURN$/m);

    await holdByTouch(page, ['Camera rotate right (D)', 'Target +Z (keypad 8)'], 30);
    await tap(page, page.getByRole('button', { name: 'Solve the chain (Enter)', exact: true }));
    await waitFrames(page, 3);
    recording = await expectNativeReplay(page, 'touch-two-held');
    const lines = recording.split('\n');
    const last = (line) => lines.lastIndexOf(line);
    assert.ok(last('down NUMPAD8') > last('down D') && last('down NUMPAD8') < last('up D'), 'the two keys were not down together');
    assert.ok(last('repeat NUMPAD8') > last('down NUMPAD8'), 'the key pressed last does not repeat');
    await checkQuiet(page);
  });

  test('File > Open Debug Console and File > New Chain by taps, with the number keyboard, reach the program', async () => {
    const page = await startedPage(PHONE);
    await tapMenu(page, 'File', 'Open Debug Console');
    await page.getByRole('log', { name: 'Quorvane Debug Console' }).waitFor();
    await tapMenu(page, 'File', 'New Chain');
    const dialog = page.getByRole('dialog', { name: 'New Chain' });
    const first = dialog.getByLabel('Link 1 Length:');
    const second = dialog.getByLabel('Link 2 Length:');
    for (const edit of [first, second]) {
      assert.equal(await edit.getAttribute('inputmode'), 'decimal');
    }
    await tap(page, first);
    await page.keyboard.insertText('3');
    await tap(page, second);
    await page.keyboard.insertText('2.5');
    // An on-screen keyboard over half the screen: the dialog moves into what is left.
    await page.setViewportSize({ width: 390, height: 420 });
    await page.waitForFunction(() => {
      const box = document.querySelector('.program-dialog').getBoundingClientRect();
      return box.top >= 0 && box.bottom <= window.innerHeight;
    });
    await tap(page, dialog.getByRole('button', { name: 'OK', exact: true }));
    await waitFrames(page, 3);
    assert.match(await consoleText(page), /New Chain; Link 1 Length: 3\.000000, Link 2 Length: 2\.500000\n/);
    await page.setViewportSize(PHONE.viewport);
    await expectNativeReplay(page, 'touch-new-chain');
    // The console's close box is on the screen and ends the program, which says so in words.
    const close = page.getByRole('button', { name: /Close the console/ });
    const box = await close.boundingBox();
    assert.ok(box.x >= 0 && box.y >= 0 && box.x + box.width <= 390 && box.y + box.height <= 844, 'the close box is off the screen');
    await tap(page, close);
    await page.evaluate(() => window.quorvaneTestHook.waitForEnd());
    assert.match(await page.locator('#ended-text').textContent(), /closing its debug console ends it, as on the desktop \(exit code 58\)/);
    await checkQuiet(page);
  });

  test('a swipe over the scene or the keys neither scrolls nor leaves the page', async () => {
    const page = await startedPage(PHONE);
    const before = await page.evaluate(() => ({ url: window.location.href, history: window.history.length }));
    for (const target of [page.locator('#scene'), page.locator('#controls')]) {
      const box = await target.boundingBox();
      const y = box.y + box.height / 2;
      await touch(page, 'touchStart', [{ x: box.x + 2, y, id: 1 }]);
      for (let step = 1; step <= 8; ++step) {
        await touch(page, 'touchMove', [{ x: box.x + 2 + step * 40, y: y + step * 30, id: 1 }]);
      }
      await touch(page, 'touchEnd');
    }
    await waitFrames(page, 3);
    assert.deepEqual(await page.evaluate(() => [window.scrollX, window.scrollY]), [0, 0]);
    assert.deepEqual(await page.evaluate(() => ({ url: window.location.href, history: window.history.length })), before);
    assert.equal(await page.locator('.program-key.held').count(), 0);
    await checkQuiet(page);
  });
});

// The share of the frame's pixels of one colour (`isLine`) that still show on the screen near
// where they fall, in a screenshot of the scene.
async function lineShown(page, name, isLine, isShown) {
  const frame = await canvasImage(page);
  const box = await page.locator('#scene').boundingBox();
  const file = path.join(outDir(), `${name}.png`);
  await page.screenshot({ path: file, clip: box });
  const shot = readPng(file);
  const scale = shot.width / frame.width;
  const wanted = new Set();
  for (let y = 0; y < frame.height; ++y) {
    for (let x = 0; x < frame.width; ++x) {
      const at = (y * frame.width + x) * 4;
      if (isLine(frame.rgba[at], frame.rgba[at + 1], frame.rgba[at + 2], y)) {
        wanted.add(Math.floor(y * scale) * shot.width + Math.floor(x * scale));
      }
    }
  }
  let shown = 0;
  for (const spot of wanted) {
    const sx = spot % shot.width;
    const sy = Math.floor(spot / shot.width);
    let found = false;
    for (let dy = -1; dy <= 1 && !found; ++dy) {
      for (let dx = -1; dx <= 1 && !found; ++dx) {
        const x = sx + dx;
        const y = sy + dy;
        if (x >= 0 && y >= 0 && x < shot.width && y < shot.height) {
          const at = (y * shot.width + x) * 4;
          found = isShown(shot.rgba[at], shot.rgba[at + 1], shot.rgba[at + 2]);
        }
      }
    }
    shown += found ? 1 : 0;
  }
  assert.ok(wanted.size > 50, `${name}: the frame has no such line`);
  return shown / wanted.size;
}

describe('the frame\'s pixels on the screen', { timeout: 60000 }, () => {
  const green = (r, g, b) => g > 150 && r < 80 && b < 80;
  const greenShown = (r, g, b) => g - Math.max(r, b) >= 24;
  // The chain's links, white over the dark scene, below the controls text.
  const link = (r, g, b, y) => y > 330 && r > 150 && g > 150 && b > 150;
  const linkShown = (r, g, b) => Math.min(r, g) >= 60;
  for (const screen of [
    { name: 'scaled to 0.38', sampling: 'area', viewport: { width: 390, height: 844 }, deviceScaleFactor: 1, isMobile: true, hasTouch: true },
    { name: 'scaled by 1.5 on a laptop', sampling: 'bilinear', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1.5 },
  ]) {
    test(`every one-pixel line of the frame shows, ${screen.name}`, async () => {
      const page = await startedPage(screen);
      await waitFrames(page, 2);
      assert.equal(await page.locator('#stage').getAttribute('data-sampling'), screen.sampling);
      const file = screen.name.replace(/[^a-z0-9]+/g, '-');
      const axis = await lineShown(page, `${file}-axis`, green, greenShown);
      const links = await lineShown(page, `${file}-links`, link, linkShown);
      assert.ok(axis >= 0.97, `only ${(axis * 100).toFixed(1)} % of the green axis shows`);
      assert.ok(links >= 0.97, `only ${(links * 100).toFixed(1)} % of the links show`);
      await checkQuiet(page);
    });
  }
});

describe('without a network', { timeout: 60000 }, () => {
  test('after a first visit the page opens and runs offline, and installs', async () => {
    const page = await openPage(shared.browser, `${shared.server.url}?test-hook`);
    const elsewhere = [];
    page.context().on('request', (request) => {
      if (!request.url().startsWith(shared.server.url)) {
        elsewhere.push(request.url());
      }
    });
    await waitForFrame(page, 1);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
    });
    await page.context().setOffline(true);
    await page.reload();
    await waitForFrame(page, 3);
    assert.equal(await page.evaluate(() => navigator.serviceWorker.controller !== null), true);
    await page.locator('#scene').focus();
    await page.keyboard.down('KeyA');
    await waitFrames(page, 5);
    await page.keyboard.up('KeyA');
    const manifest = await page.evaluate(async () => (await fetch(document.querySelector('link[rel=manifest]').href)).json());
    assert.equal(manifest.display, 'standalone');
    assert.ok(manifest.icons.some((icon) => icon.sizes === '256x256'));
    assert.ok(manifest.theme_color && manifest.name && manifest.start_url);
    // What Chromium checks before it offers to install the page; a test's context is off the
    // record, where nothing installs, so that one answer is left aside.
    const devtools = await page.context().newCDPSession(page);
    const { installabilityErrors } = await devtools.send('Page.getInstallabilityErrors');
    assert.deepEqual(installabilityErrors.filter((error) => error.errorId !== 'in-incognito'), []);
    assert.deepEqual(elsewhere, []);
    await checkQuiet(page);
  });
});

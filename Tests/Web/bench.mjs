// The page's figures in headless Chromium, each beside its yardstick from the same run: the
// desktop program's own figures (bench_desktop, run here first: QUORVANE_BENCH_DESKTOP), the
// program's pace of 58.8 frames a second, the 0.5 s target for the first frame, and two peer
// pages in the same browser, each in a browser of its own as the program's page is: a blank page
// with a 1024 x 768 canvas (peers/blank.html), the floor, and a comparable scene drawn with
// three.js, the widely used 3-D library, only when it changes (peers/three.html).
//   rest, 20 s with nothing pressed, and held, 10 s with D held:
//     presented_per_s / painted_per_s  frames the program presented, and animation frames in
//                  which the page's canvas changed, per second
//     chromium_cpu_share  every Chromium process' processor time together per second of wall
//                  time (renderer_cpu_share and gpu_cpu_share, two of them), beside the 0.03 of
//                  a core the page may take at rest and beside the peers
//     renderer_wakeups_per_s  the renderer processes' context switches per second, beside the
//                  70 a second it may take at rest and beside the peers
//   present_ms     one frame to the canvas: finding what changed, converting it and putting it
//                  there, mean over the held run, beside the desktop's Present (median)
//   first_frame_ms from the start of the navigation to the first frame in the canvas, on
//                  127.0.0.1 (median of 5 loads)
// Then as a mid-range phone: a 390 x 844 touch screen at 3 device pixels a CSS pixel, with
// Chromium's processor throttled 4 times (Emulation.setCPUThrottlingRate), beside the same
// screen unthrottled in the same run:
//   phone first_frame_ms   navigation to the first frame (median of 3 loads), against 1 s
//   phone held_per_s  frames presented per second over 5 s while a finger holds the on-screen
//                  "(D)" (the camera turning, the keyboard's auto-repeat), against the pace

import { spawn } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

import { launchChromium, middleOf, openPage, serveFolder, touch, waitForFrame, webDir } from './support.mjs';

const PACE_PER_SECOND = 1000 / 17;
const FIRST_FRAME_TARGET_MS = 500;
const REST_SHARE_TARGET = 0.03;
const REST_WAKEUPS_TARGET = 70;
const REST_SECONDS = 20;
const HELD_SECONDS = 10;
const LOADS = 5;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_FIRST_FRAME_TARGET_MS = 1000;
const PHONE_LOADS = 3;
const PHONE_HELD_SECONDS = 5;

async function desktopFigures() {
  const program = process.env.QUORVANE_BENCH_DESKTOP;
  if (!program) {
    return null;
  }
  const child = spawn(program, ['--benchmark_format=json'], { stdio: ['ignore', 'pipe', 'inherit'] });
  let text = '';
  child.stdout.on('data', (chunk) => {
    text += chunk;
  });
  const status = await new Promise((resolve) => child.once('close', resolve));
  if (status !== 0) {
    throw new Error(`${program} ended with ${status}`);
  }
  const run = JSON.parse(text).benchmarks.find((entry) => entry.name.startsWith('BM_DesktopProgram'));
  return run || null;
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

// The context switches of every thread of a process (0 once it is gone).
function switches(pid) {
  let total = 0;
  try {
    for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
      const status = fs.readFileSync(`/proc/${pid}/task/${task}/status`, 'utf8');
      for (const match of status.matchAll(/ctxt_switches:\s+(\d+)/g)) {
        total += Number(match[1]);
      }
    }
  } catch {
    // the process or the thread ended meanwhile
  }
  return total;
}

// Processor seconds of the browser's processes by kind, and the renderers' context switches.
async function sample(devtools) {
  const { processInfo } = await devtools.send('SystemInfo.getProcessInfo');
  const seconds = { all: 0, renderer: 0, gpu: 0 };
  let rendererSwitches = 0;
  for (const entry of processInfo) {
    seconds.all += entry.cpuTime;
    if (entry.type === 'renderer') {
      seconds.renderer += entry.cpuTime;
      rendererSwitches += switches(entry.id);
    } else if (entry.type === 'GPU') {
      seconds.gpu += entry.cpuTime;
    }
  }
  return { at: performance.now(), seconds, rendererSwitches };
}

// Figures of `page` over `seconds`; hook: the program's test hook is there to count frames.
async function measure(page, devtools, seconds, hook) {
  const frames = () => (hook ? page.evaluate(() => {
    const h = window.quorvaneTestHook;
    return { frames: h.frames, painted: h.painted, presentMs: h.presentMs };
  }) : { frames: 0, painted: 0, presentMs: 0 });
  const before = await sample(devtools);
  const framesBefore = await frames();
  await page.waitForTimeout(seconds * 1000);
  const framesAfter = await frames();
  const after = await sample(devtools);
  const wall = (after.at - before.at) / 1000;
  const count = framesAfter.frames - framesBefore.frames;
  return {
    presented_per_s: count / wall,
    painted_per_s: (framesAfter.painted - framesBefore.painted) / wall,
    present_ms: count > 0 ? (framesAfter.presentMs - framesBefore.presentMs) / count : 0,
    chromium_cpu_share: (after.seconds.all - before.seconds.all) / wall,
    renderer_cpu_share: (after.seconds.renderer - before.seconds.renderer) / wall,
    gpu_cpu_share: (after.seconds.gpu - before.seconds.gpu) / wall,
    renderer_wakeups_per_s: (after.rendererSwitches - before.rendererSwitches) / wall,
  };
}

// One page in a browser of its own: at rest, then (held) with D held.
async function figuresOf(url, { hook, held }) {
  const browser = await launchChromium();
  try {
    const page = await openPage(browser, url);
    if (hook) {
      await waitForFrame(page, 30); // past the start-up
    } else {
      await page.waitForFunction(() => window.peerReady === true);
      await page.waitForTimeout(1000);
    }
    const devtools = await browser.newBrowserCDPSession();
    const rest = await measure(page, devtools, REST_SECONDS, hook);
    let hold = null;
    if (held) {
      await page.locator('#scene').focus();
      await page.keyboard.down('KeyD');
      hold = await measure(page, devtools, HELD_SECONDS, hook);
      await page.keyboard.up('KeyD');
    }
    // The peers' software WebGL warns of its own slowness; that is no fault of theirs.
    const problems = page.problems.filter((problem) => hook || !problem.startsWith('console warning: '));
    if (problems.length > 0) {
      throw new Error(`${url} was not quiet:\n${problems.join('\n')}`);
    }
    return { rest, held: hold, version: await browser.version() };
  } finally {
    await browser.close();
  }
}

// A phone page, its processor throttled `rate` times from before the navigation.
async function phonePage(browser, url, rate) {
  const page = await openPage(browser, 'about:blank', PHONE);
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Emulation.setCPUThrottlingRate', { rate });
  page.devtools = devtools;
  await page.goto(url);
  return page;
}

// First frame and frames per second with the on-screen (D) held, on the phone at `rate`, in a
// browser of its own.
async function phoneFigures(url, rate) {
  const browser = await launchChromium();
  try {
    const firstFrames = [];
    for (let i = 0; i < PHONE_LOADS; ++i) {
      const page = await phonePage(browser, url, rate);
      await waitForFrame(page, 1);
      firstFrames.push(await page.evaluate(() => window.quorvaneTestHook.firstFrameAt));
      await page.context().close();
    }
    const page = await phonePage(browser, url, rate);
    await waitForFrame(page, 30);
    const at = await middleOf(page.getByRole('button', { name: 'Camera rotate right (D)', exact: true }));
    await touch(page, 'touchStart', [{ ...at, id: 1 }]);
    await page.waitForTimeout(700); // past the auto-repeat's delay
    const read = () => page.evaluate(() => ({ at: performance.now(), frames: window.quorvaneTestHook.frames }));
    const before = await read();
    await page.waitForTimeout(PHONE_HELD_SECONDS * 1000);
    const after = await read();
    await touch(page, 'touchEnd');
    if (page.problems.length > 0) {
      throw new Error(`the page was not quiet:\n${page.problems.join('\n')}`);
    }
    return { firstFrameMs: median(firstFrames), heldPerSecond: (after.frames - before.frames) / ((after.at - before.at) / 1000) };
  } finally {
    await browser.close();
  }
}

function line(name, value, unit, yardstick, yardstickName) {
  const ratio = yardstick ? ` = ${(value / yardstick).toFixed(2)} x ${yardstickName} (${yardstick.toFixed(3)}${unit})` : '';
  console.log(`  ${name.padEnd(28)} ${value.toFixed(3)}${unit}${ratio}`);
}

// The peers' folder: their pages beside three.js' build from this folder's npm packages.
function peersFolder() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'quorvane-peers-'));
  const here = path.dirname(fileURLToPath(import.meta.url));
  for (const name of fs.readdirSync(path.join(here, 'peers'))) {
    fs.copyFileSync(path.join(here, 'peers', name), path.join(folder, name));
  }
  const three = path.join(process.env.QUORVANE_PLAYWRIGHT, 'node_modules', 'three', 'build');
  fs.cpSync(three, path.join(folder, 'three'), { recursive: true });
  return folder;
}

const desktop = await desktopFigures();
const server = await serveFolder(webDir());
const peers = peersFolder();
const peerServer = await serveFolder(peers);
try {
  const firstFrames = [];
  const loader = await launchChromium();
  try {
    for (let i = 0; i < LOADS; ++i) {
      const page = await openPage(loader, `${server.url}?test-hook`);
      await waitForFrame(page, 1);
      firstFrames.push(await page.evaluate(() => window.quorvaneTestHook.firstFrameAt));
      await page.context().close();
    }
  } finally {
    await loader.close();
  }

  const program = await figuresOf(`${server.url}?test-hook`, { hook: true, held: true });
  const blank = await figuresOf(`${peerServer.url}blank.html`, { hook: false, held: false });
  const three = await figuresOf(`${peerServer.url}three.html`, { hook: false, held: true });

  console.log(`== the page in headless Chromium (${program.version}): ${REST_SECONDS} s at rest`);
  const rest = program.rest;
  line('presented_per_s', rest.presented_per_s, '/s', PACE_PER_SECOND, 'pace');
  console.log(`  ${'painted_per_s'.padEnd(28)} ${rest.painted_per_s.toFixed(3)}/s (an unchanged picture: 0)`);
  line('chromium_cpu_share', rest.chromium_cpu_share, '', REST_SHARE_TARGET, 'target');
  line('  beside the blank page', rest.chromium_cpu_share, '', blank.rest.chromium_cpu_share, 'blank page');
  line('  beside three.js', rest.chromium_cpu_share, '', three.rest.chromium_cpu_share, 'three.js page');
  line('renderer_cpu_share', rest.renderer_cpu_share, '', blank.rest.renderer_cpu_share, 'blank page');
  line('gpu_cpu_share', rest.gpu_cpu_share, '', blank.rest.gpu_cpu_share, 'blank page');
  line('renderer_wakeups_per_s', rest.renderer_wakeups_per_s, '/s', REST_WAKEUPS_TARGET, 'target');
  line('  beside the blank page', rest.renderer_wakeups_per_s, '/s', blank.rest.renderer_wakeups_per_s, 'blank page');
  line('  beside three.js', rest.renderer_wakeups_per_s, '/s', three.rest.renderer_wakeups_per_s, 'three.js page');
  if (desktop) {
    line('renderer beside the desktop', rest.renderer_cpu_share, '', desktop.program_cpu_share, 'desktop program');
  }

  console.log(`== the same page, ${HELD_SECONDS} s with D held`);
  const held = program.held;
  line('presented_per_s', held.presented_per_s, '/s', PACE_PER_SECOND, 'pace');
  line('painted_per_s', held.painted_per_s, '/s', PACE_PER_SECOND, 'pace');
  if (desktop) {
    line('desktop painted_per_s', desktop.painted_per_s, '/s', PACE_PER_SECOND, 'pace');
  }
  line('chromium_cpu_share', held.chromium_cpu_share, '', three.held.chromium_cpu_share, 'three.js page');
  line('renderer_wakeups_per_s', held.renderer_wakeups_per_s, '/s', three.held.renderer_wakeups_per_s, 'three.js page');
  line('present_ms', held.present_ms, ' ms', desktop ? desktop.present_median_us / 1000 : 0, 'desktop present');

  console.log('== loading');
  line('first_frame_ms', median(firstFrames), ' ms', FIRST_FRAME_TARGET_MS, 'target');

  const fast = await phoneFigures(`${server.url}?test-hook`, 1);
  const slow = await phoneFigures(`${server.url}?test-hook`, 4);
  console.log('== the page as a phone (390 x 844 at 3x, touch), the processor throttled 4x and not');
  line('phone first_frame_ms 4x', slow.firstFrameMs, ' ms', PHONE_FIRST_FRAME_TARGET_MS, 'target');
  line('phone first_frame_ms', fast.firstFrameMs, ' ms', slow.firstFrameMs, 'throttled');
  line('phone held_per_s 4x', slow.heldPerSecond, '/s', PACE_PER_SECOND, 'pace');
  line('phone held_per_s', fast.heldPerSecond, '/s', PACE_PER_SECOND, 'pace');
} finally {
  await server.close();
  await peerServer.close();
  fs.rmSync(peers, { recursive: true, force: true });
}

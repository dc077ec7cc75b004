// The page's figures in headless Chromium, each beside its yardstick from the same run: the
// desktop program's own figures (bench_desktop, run here first: QUORVANE_BENCH_DESKTOP), the
// program's pace of 58.8 frames a second and the 0.5 s target for the first frame.
//   presented_per_s / painted_per_s  frames the program presented to the canvas, and frames the
//                  page painted (animation frames that had a new one), per second over 10 s
//   present_ms     one frame to the canvas: the conversion of the device's frame and its
//                  putImageData, mean over the 10 s, beside the desktop's Present (median)
//   first_frame_ms from the start of the navigation to the first frame in the canvas, on
//                  127.0.0.1 (median of 5 loads)
//   renderer_cpu_share  the renderer process' processor time over the 10 s at rest (nothing
//                  pressed) per second of wall time, beside the desktop program's own share
// Then as a mid-range phone: a 390 x 844 touch screen at 3 device pixels a CSS pixel, with
// Chromium's processor throttled 4 times (Emulation.setCPUThrottlingRate), beside the same
// screen unthrottled in the same run:
//   phone first_frame_ms   navigation to the first frame (median of 3 loads), against 1 s
//   phone held_per_s  frames presented per second over 5 s while a finger holds the on-screen
//                  "(D)" (the camera turning, the keyboard's auto-repeat), against the pace

import { spawn } from 'node:child_process';

import { launchChromium, middleOf, openPage, serveFolder, touch, waitForFrame, webDir } from './support.mjs';

const PACE_PER_SECOND = 1000 / 17;
const FIRST_FRAME_TARGET_MS = 500;
const RUN_SECONDS = 10;
const LOADS = 5;
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
const PHONE_FIRST_FRAME_TARGET_MS = 1000;
const PHONE_LOADS = 3;
const HELD_SECONDS = 5;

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

// A phone page, its processor throttled `rate` times from before the navigation.
async function phonePage(browser, url, rate) {
  const page = await openPage(browser, 'about:blank', PHONE);
  const devtools = await page.context().newCDPSession(page);
  await devtools.send('Emulation.setCPUThrottlingRate', { rate });
  page.devtools = devtools;
  await page.goto(url);
  return page;
}

// First frame and frames per second with the on-screen (D) held, on the phone at `rate`.
async function phoneFigures(browser, url, rate) {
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
  await page.waitForTimeout(HELD_SECONDS * 1000);
  const after = await read();
  await touch(page, 'touchEnd');
  if (page.problems.length > 0) {
    throw new Error(`the page was not quiet:\n${page.problems.join('\n')}`);
  }
  await page.context().close();
  return { firstFrameMs: median(firstFrames), heldPerSecond: (after.frames - before.frames) / ((after.at - before.at) / 1000) };
}

const median = (values) => values.slice().sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function rendererSeconds(devtools) {
  const { processInfo } = await devtools.send('SystemInfo.getProcessInfo');
  return processInfo.filter((process) => process.type === 'renderer').reduce((sum, process) => sum + process.cpuTime, 0);
}

function line(name, value, unit, yardstick, yardstickName) {
  const ratio = yardstick ? ` = ${(value / yardstick).toFixed(2)} x ${yardstickName} (${yardstick.toFixed(3)}${unit})` : '';
  console.log(`  ${name.padEnd(20)} ${value.toFixed(3)}${unit}${ratio}`);
}

const desktop = await desktopFigures();
const server = await serveFolder(webDir());
const browser = await launchChromium();
try {
  const firstFrames = [];
  for (let i = 0; i < LOADS; ++i) {
    const page = await openPage(browser, `${server.url}?test-hook`);
    await waitForFrame(page, 1);
    firstFrames.push(await page.evaluate(() => window.quorvaneTestHook.firstFrameAt));
    await page.context().close();
  }

  const page = await openPage(browser, `${server.url}?test-hook`);
  await waitForFrame(page, 30); // past the start-up
  const devtools = await browser.newBrowserCDPSession();
  const read = () => page.evaluate(() => {
    const hook = window.quorvaneTestHook;
    return { at: performance.now(), frames: hook.frames, painted: hook.painted, presentMs: hook.presentMs };
  });
  const cpuBefore = await rendererSeconds(devtools);
  const before = await read();
  await page.waitForTimeout(RUN_SECONDS * 1000);
  const after = await read();
  const cpuAfter = await rendererSeconds(devtools);
  const seconds = (after.at - before.at) / 1000;
  const presented = (after.frames - before.frames) / seconds;
  const painted = (after.painted - before.painted) / seconds;
  const presentMs = (after.presentMs - before.presentMs) / (after.frames - before.frames);
  const cpuShare = (cpuAfter - cpuBefore) / seconds;
  if (page.problems.length > 0) {
    throw new Error(`the page was not quiet:\n${page.problems.join('\n')}`);
  }
  await page.context().close();

  console.log(`== the page in headless Chromium (${(await browser.version())}), ${seconds.toFixed(1)} s at rest`);
  line('presented_per_s', presented, '/s', PACE_PER_SECOND, 'pace');
  line('painted_per_s', painted, '/s', PACE_PER_SECOND, 'pace');
  if (desktop) {
    line('desktop painted_per_s', desktop.painted_per_s, '/s', PACE_PER_SECOND, 'pace');
  }
  line('present_ms', presentMs, ' ms', desktop ? desktop.present_median_us / 1000 : 0, 'desktop present');
  line('first_frame_ms', median(firstFrames), ' ms', FIRST_FRAME_TARGET_MS, 'target');
  line('renderer_cpu_share', cpuShare, '', desktop ? desktop.program_cpu_share : 0, 'desktop program');
  if (desktop && desktop.xserver_cpu_share >= 0) {
    line('desktop X server', desktop.xserver_cpu_share, '', 0, '');
  }

  const fast = await phoneFigures(browser, `${server.url}?test-hook`, 1);
  const slow = await phoneFigures(browser, `${server.url}?test-hook`, 4);
  console.log(`== the page as a phone (390 x 844 at 3x, touch), the processor throttled 4x and not`);
  line('phone first_frame_ms 4x', slow.firstFrameMs, ' ms', PHONE_FIRST_FRAME_TARGET_MS, 'target');
  line('phone first_frame_ms', fast.firstFrameMs, ' ms', slow.firstFrameMs, 'throttled');
  line('phone held_per_s 4x', slow.heldPerSecond, '/s', PACE_PER_SECOND, 'pace');
  line('phone held_per_s', fast.heldPerSecond, '/s', PACE_PER_SECOND, 'pace');
} finally {
  await browser.close();
  await server.close();
}

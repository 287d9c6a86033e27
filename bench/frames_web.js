// The page's frames and presents in the heavy states, in Debian's chromium, headless, with the
// processor slowed (the DevTools protocol's CPU throttling; 4 is the usual stand-in for a
// mid-range phone), over SECONDS seconds once the state is built. For each state and slowdown:
//   - presents a second and the 95th percentile of the gaps between them (a window's ends count
//     as presents, so a stall at either end is a gap too). A present is a copy of the picture to
//     the canvas (putImageData): a frame whose picture is the last one's presents nothing.
//   - frames a second, the 95th percentile of the gaps between their starts, and of their work.
//     A frame is a stretch of the program's work between two yields to the browser (a turn of
//     its loop) that presents or works 2 ms or more: the turns between frames work far less.
// Usage: node bench/frames_web.js PAGE_DIR [STATE,...] [WIDTHxHEIGHT@SCALE[touch]] [SLOWDOWN,...] [SECONDS]
//   STATE: annotate (65,535 characters in the annotate piece), drum (65,535 '@' on the drum),
//   drum_prose (65,535 characters of prose on the drum), chain (65,535 characters of prose in
//   the chain), title; all of them when not given.
//   e.g. 390x844@3touch (the default): a 3x phone, 1170x2532 device pixels, whose drawing pixel
//   is a CSS pixel; 1170x2532@1: the same screen drawn at its device pixels.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Serve, Launch, Until } = require(path.join(__dirname, '..', 'tests', 'platform', 'web', 'page_support.js'));

const prose = (n) => 'Glyphorama types letters. '.repeat(Math.ceil(n / 26)).slice(0, n);
const kStates = {
  annotate: { digit: 'Digit2', text: prose(65535) },
  drum: { digit: 'Digit6', text: '@'.repeat(65535) },
  drum_prose: { digit: 'Digit6', text: prose(65535) },
  chain: { digit: 'Digit0', text: prose(65535) },
  title: null,
};
const [pageDir, stateList = Object.keys(kStates).join(','), screen = '390x844@3touch', slowdowns = '1,4', seconds = '10'] =
  process.argv.slice(2);
const [, width, height, scale, touch] = screen.match(/^(\d+)x(\d+)@(\d+)(touch)?$/);

// Counts the page's presents and the program's turns, from before the page's scripts run.
function Watch() {
  window.presents = [];
  window.turns = [];  // [start, end, presented] of each stretch of the program's work
  let start = null, presented = false;
  const put = CanvasRenderingContext2D.prototype.putImageData;
  CanvasRenderingContext2D.prototype.putImageData = function(...args) {
    window.presents.push(performance.now());
    presented = true;
    return put.apply(this, args);
  };
  // The program yields through Asyncify.handleSleep and is woken up by its callback: the first
  // call of a sleep ends a stretch of work, the second (as the program winds up again) starts one.
  const hook = setInterval(() => {
    if (typeof Asyncify === 'undefined') return;
    clearInterval(hook);
    const sleep = Asyncify.handleSleep;
    Asyncify.handleSleep = function(startAsync) {
      const now = performance.now();
      if (Asyncify.state === Asyncify.State.Normal) {
        if (start !== null) window.turns.push([start, now, presented]);
        start = null;
      } else {
        start = now;
        presented = false;
      }
      return sleep.call(this, startAsync);
    };
  }, 0);
}

const P95 = (values) => {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted.length ? sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * 0.95))] : NaN;
};

async function Measure(page, cdp, rate) {
  await cdp.send('Emulation.setCPUThrottlingRate', { rate });
  await page.waitForTimeout(2000);
  const from = await page.evaluate(() => performance.now());
  await page.waitForTimeout(Number(seconds) * 1000);
  const [presents, turns, to] = await page.evaluate((t) => [window.presents.filter((p) => p >= t),
    window.turns.filter(([s]) => s >= t), performance.now()], from);
  await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
  const span = (to - from) / 1000;
  const ends = [from, ...presents.filter((t) => t <= to), to];
  const frames = turns.filter(([s, e, presented]) => presented || e - s >= 2);
  const starts = [from, ...frames.map(([s]) => s), to];
  const gaps = (times) => times.slice(1).map((t, i) => t - times[i]);
  return `${((ends.length - 2) / span).toFixed(1)} presents/s, p95 gap ${P95(gaps(ends)).toFixed(0)} ms; ` +
         `${(frames.length / span).toFixed(1)} frames/s, p95 gap ${P95(gaps(starts)).toFixed(0)} ms, ` +
         `p95 work ${P95(frames.map(([s, e]) => e - s)).toFixed(0)} ms, ` +
         `mean work ${(frames.reduce((sum, [s, e]) => sum + e - s, 0) / Math.max(1, frames.length)).toFixed(1)} ms`;
}

(async () => {
  const served = await Serve(pageDir);
  try {
    for (const state of stateList.split(',')) {
      if (!(state in kStates)) throw new Error(`no state ${state}: ${Object.keys(kStates).join(', ')}`);
      const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphorama-frames-'));
      const context = await Launch(profile, {
        viewport: { width: Number(width), height: Number(height) }, deviceScaleFactor: Number(scale),
        isMobile: Boolean(touch), hasTouch: Boolean(touch),
      });
      try {
        await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
        const page = context.pages()[0];
        await page.addInitScript(Watch);
        await page.goto(served.url);
        await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
        const built = kStates[state];
        if (built) {
          await page.keyboard.press(built.digit);
          await page.waitForTimeout(1500);
          await page.evaluate((t) => navigator.clipboard.writeText(t), built.text);
          await page.keyboard.press('Control+KeyV');
          // The paste is typed within one turn: the state is built when frames come again.
          const pasted = await page.evaluate(() => performance.now());
          await Until('the state built', () => page.evaluate((t) => window.turns.filter(([s]) => s > t).length >= 5, pasted),
                      300000);
        }
        const cdp = await context.newCDPSession(page);
        const canvas = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
        for (const rate of slowdowns.split(',').map(Number)) {
          console.log(`${state} on ${screen} (a ${canvas.join('x')} surface), ${rate}x slower: ${await Measure(page, cdp, rate)}`);
        }
      } finally {
        await context.close();
        fs.rmSync(profile, { recursive: true, force: true });
      }
    }
  } finally {
    served.server.close();
  }
})();

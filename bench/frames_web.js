// The page's presents in a heavy state, in Debian's chromium, headless, with the processor slowed
// (the DevTools protocol's CPU throttling; 4 is the usual stand-in for a mid-range phone): the
// presents a second and the 95th percentile of the gaps between them over SECONDS seconds, once
// the state is built. A present is a copy of the picture to the canvas (putImageData).
// Usage: node bench/frames_web.js PAGE_DIR STATE [WIDTHxHEIGHT@SCALE[touch]] [SLOWDOWN] [SECONDS]
//   STATE: annotate (65,535 characters in the annotate piece), drum (65,535 '@' on the drum), title
//   e.g. 390x844@3touch: a 3x phone, whose drawing pixel is a CSS pixel; 1170x2532@1: the same
//   screen drawn at its device pixels, as the page did before.
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Serve, Launch, Until } = require(path.join(__dirname, '..', 'tests', 'platform', 'web', 'page_support.js'));

const [pageDir, state = 'annotate', screen = '390x844@3touch', slowdown = '4', seconds = '10'] = process.argv.slice(2);
const [, width, height, scale, touch] = screen.match(/^(\d+)x(\d+)@(\d+)(touch)?$/);
const kStates = {
  annotate: { digit: 'Digit2', text: 'Glyphorama types letters. '.repeat(2521).slice(0, 65535) },
  drum: { digit: 'Digit6', text: '@'.repeat(65535) },
  title: null,
};

(async () => {
  const served = await Serve(pageDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphorama-frames-'));
  const context = await Launch(profile, {
    viewport: { width: Number(width), height: Number(height) }, deviceScaleFactor: Number(scale),
    isMobile: Boolean(touch), hasTouch: Boolean(touch),
  });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
    const page = context.pages()[0];
    await page.addInitScript(() => {
      window.presents = [];
      const put = CanvasRenderingContext2D.prototype.putImageData;
      CanvasRenderingContext2D.prototype.putImageData = function(...args) {
        window.presents.push(performance.now());
        return put.apply(this, args);
      };
    });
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
      await Until('the state built', () => page.evaluate((t) => window.presents.filter((p) => p > t).length >= 5, pasted), 300000);
    }
    const cdp = await context.newCDPSession(page);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: Number(slowdown) });
    await page.waitForTimeout(2000);
    const from = await page.evaluate(() => performance.now());
    await page.waitForTimeout(Number(seconds) * 1000);
    // The window's ends count as presents: a stall at either end is a gap too.
    const [times, to] = await page.evaluate((t) => [window.presents.filter((p) => p >= t), performance.now()], from);
    await cdp.send('Emulation.setCPUThrottlingRate', { rate: 1 });
    const ends = [from, ...times.filter((t) => t <= to), to];
    const gaps = ends.slice(1).map((t, i) => t - ends[i]).sort((a, b) => a - b);
    const p95 = gaps.length ? gaps[Math.min(gaps.length - 1, Math.floor(gaps.length * 0.95))] : NaN;
    const canvas = await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
    console.log(`${state} on ${screen} (a ${canvas.join('x')} surface), ${slowdown}x slower: ` +
                `${((ends.length - 2) / ((to - from) / 1000)).toFixed(1)} presents a second, 95th percentile gap ${p95.toFixed(0)} ms, ` +
                `longest ${gaps.length ? gaps[gaps.length - 1].toFixed(0) : NaN} ms`);
  } finally {
    await context.close();
    served.server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();

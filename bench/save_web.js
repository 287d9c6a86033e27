// A heavy save in the page, in Debian's chromium, headless: the annotate piece after a paste of
// CHARS characters, then Ctrl+S. Reports the time from the key to the download, the longest task
// of the page meanwhile (the page answers nothing during a task) and in the two seconds after
// it (the frames the save held up, made up one a turn), the export's size, and the
// WebAssembly memory before the paste, before the save and after it.
// Usage: node bench/save_web.js PAGE_DIR [WIDTHxHEIGHT] [CHARS]
//   (playwright-core from tests/platform/web: scripts/setup installs it)
'use strict';
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { Serve, Launch, Until } = require(path.join(__dirname, '..', 'tests', 'platform', 'web', 'page_support.js'));

const [pageDir, size = '1920x1080', chars = '1000000'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);

(async () => {
  const served = await Serve(pageDir);
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphorama-save-'));
  const context = await Launch(profile, { viewport: { width, height } });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
    const page = context.pages()[0];
    await page.addInitScript(() => {
      window.longTasks = [];
      new PerformanceObserver((list) => {
        for (const entry of list.getEntries()) window.longTasks.push([entry.startTime, entry.duration]);
      }).observe({ type: 'longtask', buffered: true });
    });
    await page.goto(served.url);
    await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
    const memory = () => page.evaluate(() => (wasmMemory.buffer.byteLength / 1048576).toFixed(1));
    const atStart = await memory();
    await page.keyboard.press('Digit2');
    await page.waitForTimeout(1500);
    await page.evaluate((n) => {
      const words = 'Glyphorama types letters that turn and curl. ';
      return navigator.clipboard.writeText(words.repeat(Math.ceil(n / words.length)).slice(0, n));
    }, Number(chars));
    await page.keyboard.press('Control+KeyV');
    await page.waitForTimeout(3000);
    const beforeSave = await memory();
    const cdp = process.env.SAVE_PROFILE ? await context.newCDPSession(page) : null;
    if (cdp) await cdp.send('Profiler.enable'), await cdp.send('Profiler.start');
    const download = page.waitForEvent('download', { timeout: 120000 });
    const start = await page.evaluate(() => performance.now());
    const started = Date.now();
    await page.keyboard.press('Control+KeyS');
    const file = await download;
    const ms = Date.now() - started;
    const downloaded = await page.evaluate(() => performance.now());
    if (cdp) {
      // SAVE_PROFILE=1: the functions that took the most time of the save, by their own time.
      const { profile } = await cdp.send('Profiler.stop');
      const self = new Map(), byId = new Map(profile.nodes.map((n) => [n.id, n]));
      profile.samples.forEach((id, i) => {
        const frame = byId.get(id).callFrame, name = `${frame.functionName || '(anonymous)'} ${frame.url.split('/').pop()}:${frame.lineNumber}`;
        self.set(name, (self.get(name) || 0) + (profile.timeDeltas[i] || 0) / 1000);
      });
      for (const [name, t] of [...self].sort((a, b) => b[1] - a[1]).slice(0, 15)) console.log(`${t.toFixed(0).padStart(7)} ms ${name}`);
    }
    const saved = path.join(profile, 'saved.ai');
    await file.saveAs(saved);
    await page.waitForTimeout(2000);
    const after = await memory();
    const tasks = await page.evaluate((from) => window.longTasks.filter(([t]) => t >= from - 50).map(([t, d]) => [Math.round(t - from), Math.round(d)]), start);
    if (process.env.SAVE_PROFILE) console.log(`long tasks (start after the key, ms): ${JSON.stringify(tasks)}`);
    // The tasks that began before the download, and those after it (the frames the save held up).
    const longest = (list) => Math.max(0, ...list.map(([, d]) => d)).toFixed(0);
    const until = downloaded - start;
    console.log(`${size}, ${chars} characters: the save ${ms} ms from the key to the download, ` +
                `${(fs.statSync(saved).size / 1048576).toFixed(1)} MB; the longest task ${longest(tasks.filter(([t]) => t < until))} ms ` +
                `(after the download: ${longest(tasks.filter(([t]) => t >= until))} ms); ` +
                `memory ${atStart} MB at the start, ${beforeSave} MB before the save, ${after} MB after`);
  } finally {
    await context.close();
    served.server.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
})();

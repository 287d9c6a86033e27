// The length of a performance's link: sessions of typing of SECONDS each (10, 60 and 300 by
// default) performed in the page in Debian's chromium, headless, at about five keys a second with
// a typist's uneven rhythm (a seeded random gap of 80 to 320 ms between keys, each held 40 to
// 120 ms, Shift for a capital now and then, a switch to the chain piece first), then Escape: the
// script's bytes (Download the script), the address's characters (Copy a link, or the length the
// page gives when it offers a file instead) and the deflated bytes they hold.
// Usage: node bench/link_lengths_web.js PAGE_DIR [SECONDS...]
//   (playwright-core from tests/platform/web: scripts/setup installs it)
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'platform', 'web', 'node_modules', 'playwright-core'));

const [pageDir, ...secondsList] = process.argv.slice(2);
const sessions = secondsList.length ? secondsList.map(Number) : [10, 60, 300];

// A small seeded generator (mulberry32), so that every run types the same.
function Random(seed) {
  return function () {
    seed = (seed + 0x6D2B79F5) | 0;
    let t = Math.imul(seed ^ (seed >>> 15), 1 | seed);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const kWords = ('the quick letters turn and fall into a ring of words that float away while the drum keeps ' +
                'the rhythm of what you type on a white page').split(' ');

async function Perform(page, seconds, random) {
  await page.waitForTimeout(1000);
  await page.keyboard.press('Digit0');
  await page.waitForTimeout(1000);
  const end = Date.now() + seconds * 1000;
  let keys = 0;
  while (Date.now() < end) {
    const word = kWords[Math.floor(random() * kWords.length)] + ' ';
    for (const ch of word) {
      const capital = ch !== ' ' && random() < 0.05;
      const key = ch === ' ' ? 'Space' : `Key${ch.toUpperCase()}`;
      if (capital) await page.keyboard.down('Shift');
      await page.keyboard.down(key);
      await page.waitForTimeout(40 + random() * 80);
      await page.keyboard.up(key);
      if (capital) await page.keyboard.up('Shift');
      ++keys;
      await page.waitForTimeout(80 + random() * 240);
      if (Date.now() >= end) break;
    }
  }
  await page.keyboard.press('Escape');
  return keys;
}

(async () => {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };
  const server = http.createServer((request, response) => {
    const name = request.url === '/' ? 'index.html' : path.basename(request.url);
    fs.readFile(path.join(pageDir, name), (error, data) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const url = `http://127.0.0.1:${server.address().port}/`;
  const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', headless: true, args: ['--no-sandbox', '--disable-gpu'] });
  const context = await browser.newContext({ viewport: { width: 960, height: 540 }, deviceScaleFactor: 2, acceptDownloads: true });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  const work = fs.mkdtempSync(path.join(os.tmpdir(), 'link-lengths-'));
  console.log(`typing (s) | keys | script (bytes) | deflated (bytes) | address (characters), at ${url}`);
  for (const seconds of sessions) {
    const page = await context.newPage();
    await page.goto(url);
    const keys = await Perform(page, seconds, Random(seconds));
    await page.waitForSelector('#performance-actions:not([hidden])');
    const download = page.waitForEvent('download');
    await page.click('#download-script');
    const saved = path.join(work, `${seconds}.replay`);
    await (await download).saveAs(saved);
    const script = fs.readFileSync(saved);
    await page.click('#copy-link');
    await page.waitForFunction(() => /\d+ characters/.test(document.getElementById('performance-line').textContent));
    const said = await page.evaluate(() => document.getElementById('performance-line').textContent);
    const address = Number(said.match(/(\d+) characters/)[1]);
    const deflated = Math.floor((address - url.length - '#play='.length) * 3 / 4);
    console.log(`${seconds} | ${keys} | ${script.length} | ${deflated} | ${address}`);
    await page.close();
  }
  await browser.close();
  server.close();
})();

// The browser's page in a real browser: Debian's chromium, headless, driven by playwright-core
// (pinned in package-lock.json; nothing is downloaded), the page served from this machine only.
// What the replay tool draws for the same keys at the same size is the reference:
//   - the page starts the program at once: the canvas fills the window at device pixels and
//     shows the title's cursor pixel for pixel as the replay draws it;
//   - the keys the program uses are held off from the browser (Space would scroll, Ctrl+S save
//     the page), and Ctrl+V is not, since the browser's paste event brings the text;
//   - a digit, typing and Ctrl+V of a text with non-ASCII characters and line breaks reach the
//     piece in order: the glyphs of the export that Ctrl+S then hands over as a download are
//     those of the same keys replayed, and the download is a whole export of the canvas's size;
//   - a resize of the window gives the program a surface of the new size;
//   - Escape ends the program and the page says so; a key starts it again (Escape too: its
//     key-up does not end the new run);
//   - a performance kept, sent as a link and played (performance_test.js);
//   - nothing is written to the browser's console as an error.
// Usage: node page_test.js PAGE_DIR REPLAY_COMMAND... -- WORK_DIR
//   REPLAY_COMMAND runs glyphorama-replay (for example: node glyphorama-replay.js).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const fs = require('node:fs');
const path = require('node:path');
const support = require('./page_support.js');
const { ExportOf, Glyphs, BorderLine, Until } = support;

const { pageDir, replayCommand, work } = support.Arguments();

const kViewport = { width: 640, height: 480 };
const kScale = 2;  // device pixels per CSS pixel
const kResized = { width: 500, height: 300 };

// Runs a replay script at a size; returns the files it wrote, by name.
function Replay(script, width, height) {
  return support.Replay(replayCommand, work, script, width, height);
}

// The rows of a binary PBM (P4, 1 = black), header dropped.
function PbmBits(pbm) {
  let lines = 0, i = 0;
  while (lines < 2) if (pbm[i++] === 0x0a) ++lines;
  return pbm.subarray(i);
}

// The page's picture as PBM rows: each pixel black when its red is below half.
async function CanvasBits(page) {
  return Buffer.from(await page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const { width, height } = canvas;
    const rgba = canvas.getContext('2d').getImageData(0, 0, width, height).data;
    const rowBytes = (width + 7) >> 3, bits = new Uint8Array(rowBytes * height);
    for (let y = 0; y < height; ++y)
      for (let x = 0; x < width; ++x)
        if (rgba[(y * width + x) * 4] < 128) bits[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
    let binary = '';
    for (let i = 0; i < bits.length; i += 8192) binary += String.fromCharCode(...bits.subarray(i, i + 8192));
    return btoa(binary);
  }), 'base64');
}

// The keys a US keyboard needs for text, as the replay's `type` presses them.
const kShifted = { '!': 'Digit1', ',': 'Comma', ' ': 'Space' };
async function Type(page, text) {
  for (const ch of text) {
    if (/[a-z]/.test(ch)) await page.keyboard.press(`Key${ch.toUpperCase()}`);
    else if (/[A-Z]/.test(ch)) await page.keyboard.press(`Shift+Key${ch}`);
    else if (ch === '!') await page.keyboard.press(`Shift+${kShifted[ch]}`);
    else await page.keyboard.press(kShifted[ch]);
  }
}

function Save(page) {
  return support.Download(page, work, () => page.keyboard.press('Control+KeyS'));
}

const kHeader = '%!PS-Adobe-1.0\r\n%%Creator: Adobe Illustrator\r\n%%BoundingBox: 0 0 0 0\r\n%%EndProlog\r\n';
const kTrailer = '\r\n%%PageTrailer\r\n%%EOF\r\n';
let server, context, page, references, url;
const requested = [];  // every path the page asked the server for
const consoleErrors = [];

test.before(async () => {
  // The replays first: the title's cursor must be caught within three seconds of the start.
  const width = kViewport.width * kScale, height = kViewport.height * kScale;
  references = {
    title: Replay('wait 1020\nsnapshot filled.pbm\nwait 480\nsnapshot outline.pbm\n', width, height),
    keys: Replay(['wait 1000', 'press 0', 'wait 1500', 'type Hello, W!', 'clipboard ab\\r\\n\\xe7d\\x80\\r\\n?',
                  'down ctrl', 'press v', 'press s', 'up ctrl', ''].join('\n'), width, height),
    resized: Replay('wait 100\ndown ctrl\npress s\nup ctrl\n', kResized.width * kScale, kResized.height * kScale),
  };

  // The performances of the gallery's tests lie beside the page.
  ({ server, url } = await support.Serve(pageDir, { online: true, marker: '', requested, replayDir: work }));
  context = await support.Launch(path.join(work, 'profile'), { viewport: kViewport, deviceScaleFactor: kScale });
  await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: url });
  page = context.pages()[0] || (await context.newPage());
  support.WatchConsole(page, consoleErrors);
  await page.goto(url);
});

test.after(async () => {
  if (context) await context.close();
  if (server) server.close();
});

test('the page starts the program: the canvas at device pixels shows the title as the replay draws it', async () => {
  const width = kViewport.width * kScale, height = kViewport.height * kScale;
  const filled = PbmBits(references.title['filled.pbm']), outline = PbmBits(references.title['outline.pbm']);
  await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
  assert.deepStrictEqual(await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]),
                         [width, height]);
  // The cursor alone blinks until the texts grow at three seconds.
  await Until('the title\'s cursor', async () => {
    const bits = await CanvasBits(page);
    return bits.equals(filled) || bits.equals(outline);
  }, 2500);
});

test('the keys the program uses are held off from the browser, Ctrl+V is left to it', async () => {
  await page.evaluate(() => {
    window.heldOff = [];
    window.addEventListener('keydown', (e) => window.heldOff.push(`${e.ctrlKey ? 'Control+' : ''}${e.code}=${e.defaultPrevented}`));
  });
  const saved = page.waitForEvent('download', { timeout: 15000 });  // the title saved by Ctrl+S
  const keys = ['Space', 'ArrowLeft', 'ArrowDown', 'Tab', 'Backspace', 'Quote', 'Slash', 'KeyA', 'Control+KeyS', 'Control+KeyV'];
  for (const key of keys) await page.keyboard.press(key);
  await saved;
  const seen = await page.evaluate(() => window.heldOff.filter((k) => !k.startsWith('Control+Control')));
  assert.deepStrictEqual(seen, keys.map((key) => `${key}=${key !== 'Control+KeyV'}`));
});

test('typing and Ctrl+V reach the piece in order; Ctrl+S hands over the whole export', async () => {
  const replayExport = ExportOf(references.keys);
  await page.keyboard.press('Digit0');
  await page.waitForTimeout(1500);  // the slide and the digit take 0.6 s; keys within 50 ms after them are dropped
  await Type(page, 'Hello, W!');
  await page.evaluate(() => navigator.clipboard.writeText('ab\nçd€\n✓'));
  await page.keyboard.press('Control+KeyV');
  const saved = await Save(page);
  assert.match(saved.name, /^glphrm\d{10}\.ai$/);
  const text = saved.bytes.toString('latin1');
  assert.ok(text.startsWith(kHeader), 'the header');
  assert.ok(text.endsWith(kTrailer), 'the trailer');
  assert.ok(text.includes('\r\n0.8706 0 0.28 0 K\r\n'), 'the colour line');
  assert.strictEqual(BorderLine(saved.bytes), BorderLine(replayExport), 'the border of the canvas\'s size');
  assert.strictEqual(Glyphs(saved.bytes), Glyphs(replayExport));
});

test('a resize of the window gives the program a surface of the new size', async () => {
  await page.setViewportSize(kResized);
  const width = kResized.width * kScale, height = kResized.height * kScale;
  await Until('the canvas\'s new size', async () =>
    (await page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height])).join() ===
    `${width},${height}`);
  await page.waitForTimeout(200);
  const saved = await Save(page);
  assert.strictEqual(BorderLine(saved.bytes), BorderLine(ExportOf(references.resized)));
});

test('Escape ends the program and the page says so; a key starts it again', async () => {
  await page.keyboard.press('Escape');
  await Until('the note', () => page.evaluate(() => !document.getElementById('note').hidden));
  assert.match(await page.evaluate(() => document.getElementById('hint').textContent), /has ended/);
  // Escape starts it again: its key-up stays with that press and does not end the new run.
  await page.keyboard.press('Escape');
  await Until('the new start', () => page.evaluate(() => document.getElementById('note').hidden));
  await page.waitForTimeout(1500);
  assert.ok(await page.evaluate(() => document.getElementById('note').hidden), 'still running');
  await Until('the title\'s cursor', async () => (await CanvasBits(page)).some((b) => b !== 0));
});

require('./performance_test.js')({
  Until, Type, Save, Glyphs, work, replayCommand, consoleErrors,
  Download: (page, action) => support.Download(page, work, action),
  context: () => context,
  url: () => url,
  deviceSize: () => ({ width: kViewport.width * kScale, height: kViewport.height * kScale }),
});

test('nothing reached the browser\'s console as an error', () => {
  assert.deepStrictEqual(consoleErrors, []);
});

// The gallery from the page's address, in a page of its own: the performance beside the page
// plays with no input, a visitor's key takes it over, two seconds without a key give it back;
// the kiosk keeps Escape and Ctrl+S from the visitor; its log reaches the console.
test('?attract=NAME.replay&idle=2&kiosk: a visitor takes the performance over and gives it back', async () => {
  fs.writeFileSync(path.join(work, 'show.replay'), 'wait 300\npress 2\nwait 700\ntype round and round\nwait 500\n');
  const gallery = await context.newPage();
  const log = [], downloads = [];
  gallery.on('console', (message) => log.push(message.text()));
  gallery.on('download', (download) => downloads.push(download));
  await gallery.goto(`${url}?attract=show.replay&idle=2&kiosk`);
  const logged = (pattern, count = 1) =>
    Until(`the log's ${pattern}`, () => log.filter((line) => pattern.test(line)).length >= count);
  const time = '\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d', length = '\\d+:\\d\\d:\\d\\d';
  await logged(new RegExp(`^${time} loop starts: /gallery/show\\.replay$`));
  const still = await CanvasBits(gallery);
  await gallery.waitForTimeout(700);
  assert.ok(!still.equals(await CanvasBits(gallery)), 'the performance moves with no input');
  await gallery.keyboard.press('KeyQ');
  await logged(new RegExp(`^${time} loop ends: /gallery/show\\.replay, ${length}, \\d+ rounds?, a visitor came$`));
  await logged(new RegExp(`^${time} session 1 starts: the title$`));
  await gallery.waitForTimeout(100);
  await gallery.keyboard.press('Escape');
  await gallery.keyboard.press('Control+KeyS');
  await logged(new RegExp(`^${time} session 1 ends: the title, ${length}, 2 s without a key$`));
  await logged(new RegExp(`^${time} loop starts: /gallery/show\\.replay$`), 2);
  assert.ok(await gallery.evaluate(() => document.getElementById('note').hidden), 'Escape ended the kiosk');
  assert.strictEqual(downloads.length, 0, 'the kiosk saved');
  await gallery.close();
});

test('the page plays no performance but a file beside it, and says why', async () => {
  const before = requested.length;
  const refused = [
    ['attract=../show.replay', 'attract=../show.replay: only the name of a .replay file beside this page'],
    ['attract=%2F%2F127.0.0.1%3A1%2Fshow.replay', 'attract=//127.0.0.1:1/show.replay: only the name of a .replay file beside this page'],
    ['attract=show.txt', 'attract=show.txt: only the name of a .replay file beside this page'],
    ['attract=missing.replay', 'cannot load missing.replay: the site answers 404'],
    ['attract=show.replay&idle=0', 'idle=0: a number of seconds from 1 to 86400'],
    ['idle=30', 'idle=30 goes with attract=NAME.replay'],
  ];
  for (const [query, reason] of refused) {
    const other = await context.newPage();
    await other.goto(`${url}?${query}`);
    const hint = await Until(`the refusal of ${query}`, () => other.evaluate(() => {
      const text = document.getElementById('hint').textContent;
      return !document.getElementById('note').hidden && text.startsWith('Glyphorama cannot') && text;
    }));
    assert.strictEqual(hint, `Glyphorama cannot start as this address asks: ${reason}`);
    await other.close();
  }
  assert.deepStrictEqual(requested.slice(before).filter((address) => address.endsWith('.replay')), ['/missing.replay']);
});

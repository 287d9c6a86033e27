// A performance in the page (registered by page_test.js, which runs the browser and the server):
//   - the page records the session; after Escape it plays it back, and its link is copied: the
//     replay tool given the link's text makes the export the session's Ctrl+S made, byte for byte;
//   - the link opened in a new page plays the performance at its own size: the Ctrl+S in it
//     hands over the same bytes; after a play the program is the user's;
//   - a heavy save (the annotate piece full, 65,536 characters pasted), written in steps while
//     the page answers, hands over the bytes the replay tool makes of the session's script; keys
//     typed during the save reach the piece after it, in order;
//   - a stranger's link or file that is damaged, cut, a decompression bomb, a year of waits,
//     10 MB or 100 KB of paste, a line the parser refuses, or a file too big, is refused in one
//     line on the page before anything plays, and a key then starts the program as usual. How
//     long each refusal took from the page's start is printed (the test does not time it).
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const zlib = require('node:zlib');

module.exports = function PerformanceTests(harness) {
  const { Until, Type, Save, Glyphs } = harness;
  const work = () => harness.work;
  let link = '';

  function Fragment(script) {
    return '#play=' + zlib.deflateRawSync(Buffer.from(script)).toString('base64url');
  }

  // The replay tool on a link's text, at a size: the exports it wrote.
  function ReplayLink(text, width, height) {
    const out = path.join(harness.work, `link-replay-${Date.now()}`);
    const command = harness.replayCommand;
    execFileSync(command[0], [...command.slice(1), '--size', `${width}x${height}`, '--out', out, text]);
    return fs.readdirSync(out).filter((name) => name.endsWith('.ai')).sort().map((name) => fs.readFileSync(path.join(out, name)));
  }

  async function NewPage(address) {
    const page = await harness.context().newPage();
    page.on('pageerror', (error) => harness.consoleErrors.push(error.message));
    page.on('console', (message) => { if (message.type() === 'error') harness.consoleErrors.push(message.text()); });
    // When the page's line first said something, and when a file was last chosen (page's clock).
    await page.addInitScript(() => {
      new MutationObserver(() => {
        const line = document.getElementById('performance-line');
        if (line && line.textContent && !window.saidAt) window.saidAt = performance.now();
      }).observe(document, { subtree: true, childList: true, characterData: true });
      addEventListener('change', () => { window.saidAt = 0; window.chosenAt = performance.now(); }, true);
    });
    if (address) await page.goto(address);
    return page;
  }

  const Line = (page) => page.evaluate(() => document.getElementById('performance-line').textContent);
  const Running = (page) => page.evaluate(() => document.getElementById('note').hidden);

  test('a session kept: its link, replayed by the tool and played in a new page, gives its Ctrl+S byte for byte', async () => {
    const page = await NewPage(harness.url());
    await Until('the program start', () => Running(page));
    await page.waitForTimeout(1000);
    await page.keyboard.press('Digit0');
    await page.waitForTimeout(1500);
    await Type(page, 'Hello, W!');
    await page.waitForTimeout(400);
    const live = await Save(page);
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');
    await Until('the end screen', () => page.evaluate(() => !document.getElementById('performance-actions').hidden));
    await page.click('#copy-link');
    await Until('the copied link', async () => /copied/.test(await Line(page)));
    link = await page.evaluate(() => navigator.clipboard.readText());
    assert.ok(link.startsWith(`${harness.url()}#play=`), link);
    assert.ok(link.length <= 2000, `${link.length} characters`);
    // Played back in the same page.
    const again = page.waitForEvent('download', { timeout: 30000 });
    await page.click('#play-back');
    const replayedHere = path.join(work(), 'played-back.ai');
    await (await again).saveAs(replayedHere);
    assert.ok(fs.readFileSync(replayedHere).equals(live.bytes), 'the play-back makes the session\'s export');
    // The performance ends before its Escape; the keys are the user's from then.
    await page.waitForTimeout(1500);
    assert.ok(await Running(page), 'the program goes on after the play');
    await Type(page, 'x');
    const after = await Save(page);
    assert.strictEqual(Glyphs(after.bytes).split(' ').length, Glyphs(live.bytes).split(' ').length + 1);
    await page.close();

    const { width, height } = harness.deviceSize();
    const replayed = ReplayLink(link, width, height);
    assert.strictEqual(replayed.length, 1);
    assert.ok(replayed[0].equals(live.bytes), 'the replay tool makes the session\'s export');

    const viewer = await NewPage();
    const download = viewer.waitForEvent('download', { timeout: 30000 });
    await viewer.goto(link);
    const saved = path.join(work(), 'played.ai');
    await (await download).saveAs(saved);
    assert.ok(fs.readFileSync(saved).equals(live.bytes), 'the play makes the session\'s export');
    await viewer.waitForTimeout(1500);
    assert.ok(await Running(viewer), 'the program goes on after the play');
    await viewer.close();
  });

  test('a heavy save hands over the replay tool\'s bytes; keys typed meanwhile come after it, in order', async () => {
    const page = await NewPage(harness.url());
    await Until('the program start', () => Running(page));
    await page.waitForTimeout(1000);
    await page.keyboard.press('Digit2');
    await page.waitForTimeout(1500);
    await page.evaluate(() => {
      // 64 characters ending in a space: the text ends in one, which the Backspace takes.
      return navigator.clipboard.writeText('Glyphorama types letters that turn and curl! Why? Words, again. '.repeat(1024));
    });
    await page.keyboard.press('Control+KeyV');
    await page.waitForTimeout(500);
    // The keys after Ctrl+S wait in the page's queue while the frame is saved.
    const heavy = await harness.Download(page, () => page.keyboard.press('Control+KeyS').then(() => page.keyboard.press('Backspace')));
    const after = await Save(page);
    await page.waitForTimeout(300);
    await page.keyboard.press('Escape');
    await Until('the end screen', () => page.evaluate(() => !document.getElementById('performance-actions').hidden));
    const script = path.join(work(), 'heavy.replay');
    const download = page.waitForEvent('download', { timeout: 30000 });
    await page.click('#download-script');
    await (await download).saveAs(script);
    await page.close();

    const { width, height } = harness.deviceSize();
    const replayed = ReplayLink(script, width, height);
    assert.strictEqual(replayed.length, 2);
    assert.ok(heavy.bytes.length > 20 << 20, `${heavy.bytes.length} bytes`);
    assert.ok(replayed[0].equals(heavy.bytes), 'the replay tool makes the heavy save\'s bytes');
    assert.ok(replayed[1].equals(after.bytes), 'and the save after it, the Backspace typed during the save in it');
    // The space taken off the column: its two glyphs.
    assert.strictEqual(Glyphs(after.bytes).split(' ').length, Glyphs(heavy.bytes).split(' ').length - 2);
  });

  test('a stranger\'s link or file beyond what a performance is, is refused in one line before anything plays', async () => {
    const paste = (bytes) => `wait 10\nclipboard ${'x'.repeat(bytes)}\ndown ctrl\npress v\nup ctrl\n`;
    const links = {
      'cut short': link.slice(link.indexOf('#'), link.indexOf('#') + Math.floor((link.length - link.indexOf('#')) / 2)),
      'garbage': '#play=Zm9v!YmFy',
      'garbage of the right letters': '#play=' + 'q9Zz-_'.repeat(40),
      'a decompression bomb': '#play=' + zlib.deflateRawSync(Buffer.alloc(100 << 20, 'w'), { level: 9 }).toString('base64url'),
      'a year of waits': Fragment('wait 100000000\n'.repeat(316)),
      '10 MB of paste': Fragment(paste(10 << 20)),
      '100 KB of paste': Fragment(paste(100 << 10)),
      'a line the parser refuses': Fragment('wait 10\nfly 3\n'),
    };
    const took = {};
    for (const [name, fragment] of Object.entries(links)) {
      const page = await NewPage(harness.url() + fragment);
      const said = await Until(`the refusal of ${name}`, () => Line(page));
      took[name] = await page.evaluate(() => Math.round(window.saidAt));
      assert.match(said, /^This link cannot be played: [^\n]+\.$/, name);
      assert.ok(!(await Running(page)), `${name}: nothing plays`);
      await page.close();
    }
    // Files, chosen while the program runs: said over the picture, the program goes on.
    const page = await NewPage(harness.url());
    await Until('the program start', () => Running(page));
    const files = {
      'a file too big': { name: 'big.replay', mimeType: 'text/plain', buffer: Buffer.alloc(10 << 20, 'w') },
      'a file of garbage': { name: 'noise.replay', mimeType: 'text/plain', buffer: Buffer.from([0, 255, 10, 200, 3]) },
    };
    for (const [name, file] of Object.entries(files)) {
      await page.evaluate(() => { document.getElementById('performance-line').textContent = ''; });
      await page.setInputFiles('#open-script', file);
      const said = await Until(`the refusal of ${name}`, () => Line(page));
      took[name] = await page.evaluate(() => Math.round(window.saidAt - window.chosenAt));
      assert.match(said, /^This file cannot be played: [^\n]+\.$/, name);
      assert.ok(await page.evaluate(() => !document.getElementById('performance-toast').hidden), 'shown over the picture');
      assert.ok(await Running(page), `${name}: the program goes on`);
    }
    await page.close();
    // A key after a refused link starts the program.
    const refused = await NewPage(harness.url() + links.garbage);
    await Until('the refusal', () => Line(refused));
    await refused.keyboard.press('KeyA');
    await Until('the start', () => Running(refused));
    await refused.close();
    console.log('refused after (ms; links: from the page\'s start, files: from the choice):', JSON.stringify(took));
  });
};

// The page for other keyboards and other devices, in Debian's chromium against the replay tool:
//   - a French and a German keyboard's key events type the letters printed on the keys (AltGr as
//     Linux's and Windows's browsers report it, characters no key of the program types as a paste
//     delivers them), as the same text replayed;
//   - on a phone (3x) and a tablet (2x), by touch alone: a tap opens the keyboard's field, the
//     corner's control chooses a piece, text sent as a virtual keyboard sends it (insertText, an
//     IME composition, keys with key "Unidentified" and no code, a deletion, a line break) reaches
//     the piece exactly once and in order, the control pastes and saves, and on the end screen
//     offers that screen's choices; the drawing pixel is a CSS pixel; a pinch does not zoom the page;
//   - a hidden page's clock stands still, and the screen is asked to stay awake again when the
//     page is shown;
//   - after the first visit the page opens and runs with no network, and an update of the page
//     reaches the next visit;
//   - nothing is written to the browser's console as an error.
// Usage: node page_devices_test.js PAGE_DIR REPLAY_COMMAND... -- WORK_DIR
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const path = require('node:path');
const { Arguments, Replay, ExportOf, Glyphs, BorderLine, Until, Serve, Launch, WatchConsole, Download } =
  require('./page_support.js');

const { pageDir, replayCommand, work } = Arguments();
const consoleErrors = [];
const network = { online: true, marker: '' };
let served;

test.before(async () => { served = await Serve(pageDir, network); });
test.after(() => served.server.close());

async function Started(page) {
  await page.goto(served.url);
  await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
  // A piece drops the keys of its first 50 ms, the title too: a fast machine got here sooner.
  await page.waitForTimeout(300);
}

// A key event as the browser's platform reports it (modifiers: Alt 1, Control 2, Shift 8).
function Key(cdp, type, key, code, modifiers = 0, text) {
  return cdp.send('Input.dispatchKeyEvent', { type, key, code, modifiers, ...(text !== undefined ? { text } : {}) });
}
async function Press(cdp, key, code, modifiers = 0) {
  const text = [...key].length === 1 ? key : undefined;
  await Key(cdp, 'keyDown', key, code, modifiers, text);
  await Key(cdp, 'keyUp', key, code, modifiers);
}

const kCtrlV = 'down ctrl\npress v\nup ctrl\n';
const kCtrlS = 'down ctrl\npress s\nup ctrl\n';

test('the layouts\' key events type the letters printed on the keys', async () => {
  const context = await Launch(path.join(work, 'layouts'), { viewport: { width: 640, height: 480 } });
  try {
    const page = context.pages()[0];
    WatchConsole(page, consoleErrors);
    await Started(page);
    const cdp = await context.newCDPSession(page);
    await Press(cdp, '0', 'Digit0');
    await page.waitForTimeout(1500);
    // French: "azerty", a comma, and AltGr+0 as Linux's browsers report it (AltGraph, no Control).
    for (const [key, code] of [['a', 'KeyQ'], ['z', 'KeyW'], ['e', 'KeyE'], ['r', 'KeyR'], ['t', 'KeyT'], ['y', 'KeyY'],
                               [',', 'KeyM'], [' ', 'Space']])
      await Press(cdp, key, code);
    await Key(cdp, 'keyDown', 'AltGraph', 'AltRight');
    await Press(cdp, '@', 'Digit0');
    await Key(cdp, 'keyUp', 'AltGraph', 'AltRight');
    // German: "Zürich" and "+"; AltGr+E as Windows's browsers report it (Control and Alt held).
    await Key(cdp, 'keyDown', 'Shift', 'ShiftLeft', 8);
    await Press(cdp, 'Z', 'KeyY', 8);
    await Key(cdp, 'keyUp', 'Shift', 'ShiftLeft');
    for (const [key, code] of [['ü', 'BracketLeft'], ['r', 'KeyR'], ['i', 'KeyI'], ['c', 'KeyC'], ['h', 'KeyH'],
                               ['+', 'BracketRight']])
      await Press(cdp, key, code);
    await Key(cdp, 'keyDown', 'Control', 'ControlLeft', 2);
    await Key(cdp, 'keyDown', 'AltGraph', 'AltRight', 3);
    await Press(cdp, '€', 'KeyE', 3);
    await Key(cdp, 'keyUp', 'AltGraph', 'AltRight', 2);
    await Key(cdp, 'keyUp', 'Control', 'ControlLeft');
    // The digit row by place: a French keyboard's é and 2 is the digit 2, a switch of pieces.
    const saved = await Download(page, work, async () => {
      await Key(cdp, 'keyDown', 'Control', 'ControlLeft', 2);
      await Press(cdp, 's', 'KeyS', 2);
      await Key(cdp, 'keyUp', 'Control', 'ControlLeft');
    });
    const reference = Replay(replayCommand, work, ['wait 1000', 'press 0', 'wait 1500', 'type azerty, @Z',
      'clipboard \\xfc', kCtrlV + 'type rich+', 'clipboard \\x80', kCtrlV + kCtrlS].join('\n'), 640, 480);
    assert.strictEqual(Glyphs(saved.bytes), Glyphs(ExportOf(reference)));
  } finally {
    await context.close();
  }
});

test('a save of megabytes reaches its download whole, the page\'s memory as before', async () => {
  const context = await Launch(path.join(work, 'large'), { viewport: { width: 640, height: 480 } });
  try {
    await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
    const page = context.pages()[0];
    WatchConsole(page, consoleErrors);
    await Started(page);
    const text = 'Many lines, turned. '.repeat(1000);
    await page.keyboard.press('Digit2');
    await page.waitForTimeout(1500);
    await page.evaluate((t) => navigator.clipboard.writeText(t), text);
    await page.keyboard.press('Control+KeyV');
    await page.waitForTimeout(500);
    const memory = () => page.evaluate(() => wasmMemory.buffer.byteLength);
    const before = await memory();
    const saved = await Download(page, work, () => page.keyboard.press('Control+KeyS'));
    assert.ok(saved.bytes.length > 3000000, `${saved.bytes.length} bytes`);
    const reference = Replay(replayCommand, work, ['wait 1000', 'press 2', 'wait 1500', `clipboard ${text}`,
      kCtrlV + kCtrlS].join('\n'), 640, 480);
    assert.strictEqual(BorderLine(saved.bytes), BorderLine(ExportOf(reference)));
    assert.strictEqual(Glyphs(saved.bytes), Glyphs(ExportOf(reference)));
    assert.ok(saved.bytes.toString('latin1').endsWith('\r\n%%PageTrailer\r\n%%EOF\r\n'), 'the trailer');
    assert.strictEqual(await memory(), before);
  } finally {
    await context.close();
  }
});

// Taps the touch control's entry; the control shows on a tap in the top right corner.
async function Touch(page, label) {
  const width = await page.evaluate(() => document.getElementById('page').clientWidth);
  await page.touchscreen.tap(width - 8, 8);
  await Until('the touch control', () => page.evaluate(() => !document.getElementById('touch').hidden));
  await page.locator('#touch button', { hasText: new RegExp(`^${label}$`) }).tap();
  assert.ok(await page.evaluate(() => document.getElementById('touch').hidden), 'the control hides after a choice');
}

const kDevices = [
  { name: 'phone', viewport: { width: 390, height: 844 }, deviceScaleFactor: 3 },
  { name: 'tablet', viewport: { width: 1024, height: 768 }, deviceScaleFactor: 2 },
];

for (const device of kDevices) {
  test(`on a ${device.name} (${device.deviceScaleFactor}x), by touch: a piece, a virtual keyboard's text, a paste and a save`, async () => {
    const { width, height } = device.viewport;
    const context = await Launch(path.join(work, device.name), {
      viewport: device.viewport, deviceScaleFactor: device.deviceScaleFactor, isMobile: true, hasTouch: true,
    });
    try {
      await context.grantPermissions(['clipboard-read', 'clipboard-write'], { origin: served.url });
      const page = context.pages()[0];
      WatchConsole(page, consoleErrors);
      await Started(page);
      // One drawing pixel is a CSS pixel: a whole number of device pixels.
      assert.deepStrictEqual(await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        return [canvas.width, canvas.height, canvas.getBoundingClientRect().width, canvas.getBoundingClientRect().height];
      }), [width, height, width, height]);
      const cdp = await context.newCDPSession(page);
      // A pinch does not zoom the page.
      await cdp.send('Input.synthesizePinchGesture', { x: width / 2, y: height / 2, scaleFactor: 4, gestureSourceType: 'touch' });
      assert.strictEqual(await page.evaluate(() => window.visualViewport.scale), 1);

      await page.touchscreen.tap(width / 2, height / 2);
      assert.strictEqual(await page.evaluate(() => document.activeElement.id), 'typing');
      await Touch(page, '0');
      await page.waitForTimeout(1500);
      await cdp.send('Input.insertText', { text: 'Hel' });
      await cdp.send('Input.imeSetComposition', { text: 'l', selectionStart: 1, selectionEnd: 1 });
      await cdp.send('Input.imeSetComposition', { text: 'lo', selectionStart: 2, selectionEnd: 2 });
      await cdp.send('Input.insertText', { text: 'lo' });
      // A virtual keyboard's keys: "Unidentified" with no code, the text by insertText.
      for (const ch of [' ', 'W', '!', 'x']) {
        await Key(cdp, 'keyDown', 'Unidentified', '');
        await cdp.send('Input.insertText', { text: ch });
        await Key(cdp, 'keyUp', 'Unidentified', '');
      }
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Backspace', code: '', windowsVirtualKeyCode: 8 });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Backspace', code: '', windowsVirtualKeyCode: 8 });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyDown', key: 'Enter', code: '', windowsVirtualKeyCode: 13, text: '\r' });
      await cdp.send('Input.dispatchKeyEvent', { type: 'keyUp', key: 'Enter', code: '', windowsVirtualKeyCode: 13 });
      await cdp.send('Input.insertText', { text: 'é' });
      await page.evaluate(() => navigator.clipboard.writeText('ab\nçd€'));
      await Touch(page, 'Paste');
      await page.waitForTimeout(300);
      const saved = await Download(page, work, () => Touch(page, 'Save'));
      const reference = Replay(replayCommand, work, ['wait 1000', 'press 0', 'wait 1500', 'type Hello W!x\\b\\n',
        'clipboard \\xe9', kCtrlV + 'clipboard ab\\r\\n\\xe7d\\x80', kCtrlV + kCtrlS].join('\n'), width, height);
      assert.strictEqual(BorderLine(saved.bytes), BorderLine(ExportOf(reference)), 'the border of the screen\'s size');
      assert.strictEqual(Glyphs(saved.bytes), Glyphs(ExportOf(reference)));
      // On the end screen the control offers its choices, and its tap does not start the program.
      await Touch(page, 'End');
      await Until('the end screen', () => page.evaluate(() => !document.getElementById('performance-actions').hidden));
      const script = await Download(page, work, () => Touch(page, 'Download the script'));
      assert.match(script.name, /\.replay$/);
      assert.match(script.bytes.toString(), /^# args: --size \d+x\d+ [^]*\ndown escape\n/);
      assert.ok(await page.evaluate(() => !document.getElementById('note').hidden), 'still the end screen');
    } finally {
      await context.close();
    }
  });
}

test('a hidden page\'s clock stands still; shown again, the screen is kept awake again', async () => {
  const context = await Launch(path.join(work, 'hidden'), { viewport: { width: 320, height: 240 } });
  try {
    const page = context.pages()[0];
    WatchConsole(page, consoleErrors);
    await page.addInitScript(() => {
      window.wakeLocks = 0;
      if (navigator.wakeLock) {
        const request = navigator.wakeLock.request.bind(navigator.wakeLock);
        navigator.wakeLock.request = (type) => { ++window.wakeLocks; return request(type); };
      }
      let hidden = false;
      Object.defineProperty(document, 'hidden', { get: () => hidden });
      window.SetHidden = (value) => { hidden = value; document.dispatchEvent(new Event('visibilitychange')); };
    });
    await Started(page);
    const asked = await page.evaluate(() => window.wakeLocks);
    assert.ok(asked >= 1, 'the screen asked to stay awake');
    await page.evaluate(() => window.SetHidden(true));
    await page.waitForTimeout(2000);
    await page.evaluate(() => window.SetHidden(false));
    assert.strictEqual(await page.evaluate(() => window.wakeLocks), asked + 1);
    // The saved file is named from the program's clock: two seconds behind the page's.
    const saved = await Download(page, work, () => page.keyboard.press('Control+KeyS'));
    const clock = Number(saved.name.slice(6, 16)), now = await page.evaluate(() => performance.now());
    assert.ok(now - clock >= 1900 && now - clock < 4000, `the program's clock ${clock} ms, the page's ${now} ms`);
  } finally {
    await context.close();
  }
});

test('after the first visit the page opens with no network; an update reaches the next visit', async () => {
  const context = await Launch(path.join(work, 'offline'), { viewport: { width: 320, height: 240 } });
  try {
    const page = context.pages()[0];
    WatchConsole(page, consoleErrors);
    await Started(page);
    await page.evaluate(() => navigator.serviceWorker.ready);
    network.online = false;
    await page.reload();
    await Until('the program start without a network', () => page.evaluate(() => document.getElementById('note').hidden));
    await Until('the title drawn', () => page.evaluate(() => {
      const canvas = document.getElementById('screen');
      return canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data.some((v) => v < 128);
    }));
    network.online = true;
    network.marker = 'updated';
    await page.reload();
    await Until('the update', () => page.evaluate(() => new XMLSerializer().serializeToString(document).includes('updated')));
  } finally {
    network.online = true;
    network.marker = '';
    await context.close();
  }
});

test('nothing reached the browser\'s console as an error', () => {
  assert.deepStrictEqual(consoleErrors, []);
});

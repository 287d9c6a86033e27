// The page's video of a performance, in Debian's chromium (headless, driven by playwright-core):
//   - a session typed in the page, then on its end screen "Save a video" at a size that takes
//     long, cancelled: the progress bar goes, nothing is downloaded, and a second video is made;
//   - that video (the screen's size) decoded by ffprobe and ffmpeg: its codec, its length to the
//     millisecond, and its frame at each of many moments, thresholded at grey, pixel for pixel
//     the snapshot the replay tool writes of the session's own script (downloaded from the same
//     end screen) at that moment;
//   - after it the page is the user's: a click starts the program;
//   - a .replay file dropped on the page plays: its Ctrl+S hands over the replay tool's export.
// Usage: node video_test.js PAGE_DIR REPLAY_COMMAND... -- WORK_DIR
'use strict';
const test = require('node:test');
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const support = require('./page_support.js');
const { Until } = support;

const { pageDir, replayCommand, work } = support.Arguments();
const kViewport = { width: 640, height: 480 };  // at one device pixel per CSS pixel
const kEveryMs = 97;  // the moments compared: this far apart (not a multiple of the 60 ms frame)

let server, context, page, url;
const consoleErrors = [], downloads = [];

test.before(async () => {
  ({ server, url } = await support.Serve(pageDir));
  context = await support.Launch(path.join(work, 'profile'), { viewport: kViewport, deviceScaleFactor: 1 });
  page = context.pages()[0] || (await context.newPage());
  support.WatchConsole(page, consoleErrors);
  page.on('download', (download) => downloads.push(download));
  await page.goto(url);
});

test.after(async () => {
  if (context) await context.close();
  if (server) server.close();
});

async function Saved(download, name) {
  const file = path.join(work, name);
  await download.saveAs(file);
  return file;
}

// The script with a snapshot every kEveryMs of its clock (inside its waits); the moments, in ms
// from the start tick.
function WithSnapshots(script) {
  const lines = [], moments = [];
  let clock = 0, next = kEveryMs;
  for (const line of script.split('\n')) {
    const [word, value] = line.split(' ');
    if (word === 'wait') {
      let left = Number(value);
      while (clock + left >= next) {
        const part = next - clock;
        if (part) lines.push(`wait ${part}`);
        lines.push(`snapshot m${moments.length}.pbm`);
        moments.push(next);
        clock = next, left -= part, next += kEveryMs;
      }
      if (left) lines.push(`wait ${left}`);
      clock += left;
      continue;
    }
    lines.push(line);
    if (word === 'stall') clock += Number(value);
    else if (['down', 'up', 'mouse', 'button', 'resize'].includes(word)) clock += 1;
    else assert.ok(['', 'clipboard'].includes(word) || word.startsWith('#'), `a recorded line: ${line}`);
    while (next <= clock) next += kEveryMs;
  }
  return { script: lines.join('\n'), moments, length: clock };
}

// The PBM's rows (P4, 1 = black), header dropped.
function PbmBits(pbm) {
  let lines = 0, i = 0;
  while (lines < 2) if (pbm[i++] === 0x0a) ++lines;
  return pbm.subarray(i);
}

// Grey frames as PBM rows: black below half.
function Threshold(grey, width, height) {
  const rowBytes = (width + 7) >> 3, bits = Buffer.alloc(rowBytes * height);
  for (let y = 0; y < height; ++y)
    for (let x = 0; x < width; ++x)
      if (grey[y * width + x] < 128) bits[y * rowBytes + (x >> 3)] |= 0x80 >> (x & 7);
  return bits;
}

test('a session\'s video, cancelled once, then made: its length and its frames are the replay\'s', async () => {
  await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
  await page.waitForTimeout(1000);
  await page.keyboard.press('Digit1');
  await page.waitForTimeout(1200);
  for (const key of ['KeyH', 'KeyE', 'KeyL', 'KeyL', 'KeyO', 'Space', 'KeyW', 'Enter']) await page.keyboard.press(key);
  await page.waitForTimeout(1500);
  await page.keyboard.press('Escape');
  await Until('the end screen', () => page.evaluate(() => !document.getElementById('performance-actions').hidden));
  const sizes = await page.evaluate(() => [...document.querySelectorAll('#video-size option')].map((o) => o.value));
  assert.strictEqual(sizes[0], `${kViewport.width}x${kViewport.height}`, 'the screen\'s size first');

  // At 4K it takes long enough to be cancelled midway.
  await page.selectOption('#video-size', '3840x2160');
  await page.click('#save-video');
  await Until('the progress', () => page.evaluate(() => document.querySelector('#video-progress progress').value > 0), 60000);
  await page.click('#cancel-video');
  assert.strictEqual(await page.evaluate(() => document.getElementById('performance-line').textContent), 'The video was cancelled.');
  assert.ok(await page.evaluate(() => document.getElementById('video-progress').hidden), 'the progress bar goes');

  const scriptDownload = page.waitForEvent('download');
  await page.click('#download-script');
  const script = fs.readFileSync(await Saved(await scriptDownload, 'session.replay'), 'utf8');
  await page.selectOption('#video-size', sizes[0]);
  const videoDownload = page.waitForEvent('download', { timeout: 120000 });
  await page.click('#save-video');
  const download = await videoDownload;
  const video = await Saved(download, download.suggestedFilename());
  const said = await page.evaluate(() => document.getElementById('performance-line').textContent);
  assert.strictEqual(downloads.length, 2, 'the cancelled video was not downloaded');

  // H.264 in MP4 where chromium encodes it, VP9 in WebM otherwise.
  const [codec, width, height, duration] = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v',
    '-show_entries', 'stream=codec_name,width,height:format=duration', '-of', 'csv=p=0:nk=1', video], { encoding: 'utf8' })
    .split(/[\n,]/).filter(Boolean);
  assert.ok((codec === 'h264' && video.endsWith('.mp4')) || (codec === 'vp9' && video.endsWith('.webm')), `${codec}: ${video}`);
  assert.deepStrictEqual([+width, +height], [kViewport.width, kViewport.height]);
  const starts = execFileSync('ffprobe', ['-v', 'error', '-select_streams', 'v', '-show_entries', 'frame=pts_time',
    '-of', 'csv=p=0', video], { encoding: 'utf8' }).split('\n').filter(Boolean).map((t) => Math.round(t * 1000));
  const frames = execFileSync('ffmpeg', ['-v', 'error', '-i', video, '-fps_mode', 'passthrough', '-vf', 'setpts=N', '-f', 'rawvideo',
    '-pix_fmt', 'gray', '-'], { maxBuffer: 1 << 30 });
  const frameBytes = kViewport.width * kViewport.height;
  assert.strictEqual(frames.length, starts.length * frameBytes);

  // The replay tool's snapshots of the same script at the same size. The slide to the piece
  // takes the virtual clock's time that no line of the script tells: the replay's Ctrl+S at the
  // script's end is named by the clock, which gives it.
  const start = Number(script.match(/--start-tick (\d+)/)[1]);
  const switched = script.split('\n').findIndex((line) => /^down \d$/.test(line));
  assert.strictEqual(script.split('\n').filter((line) => /^down \d$/.test(line)).length, 1, 'one switch of pieces');
  const untilEscape = script.slice(0, script.indexOf('down escape'));
  const tick = Number(Object.keys(support.Replay(replayCommand, work, `${untilEscape}down ctrl\ndown s\n`, +width, +height))
    .find((name) => name.endsWith('.ai')).match(/\d+/)[0]);
  const slideMs = tick - start - (WithSnapshots(untilEscape).length + 2);
  const marked = WithSnapshots(script);
  const out = path.join(work, 'snapshots');
  fs.writeFileSync(`${out}.replay`, marked.script);
  execFileSync(replayCommand[0], [...replayCommand.slice(1), '--size', `${width}x${height}`, '--out', out, `${out}.replay`]);
  // The video starts at the first picture, drawn in the program's first turn (1 ms), and lasts
  // to the Escape's turn.
  assert.strictEqual(Math.round(duration * 1000), marked.length + slideMs - 1, `the video's length: ${duration} s`);
  assert.ok(marked.moments.length > 30, `${marked.moments.length} moments`);
  const switchMs = WithSnapshots(script.split('\n').slice(0, switched + 1).join('\n')).length;
  const differing = [];
  marked.moments.forEach((moment, i) => {
    const at = moment - 1 + (moment >= switchMs ? slideMs : 0);
    let index = starts.length - 1;
    while (index > 0 && starts[index] > at) --index;
    const bits = Threshold(frames.subarray(index * frameBytes, (index + 1) * frameBytes), +width, +height);
    if (!bits.equals(PbmBits(fs.readFileSync(path.join(out, `m${i}.pbm`))))) differing.push(moment);
  });
  assert.deepStrictEqual(differing, [], 'the moments whose frame is not the snapshot');
  console.log(`${said} ${starts.length} frames, ${fs.statSync(video).size} bytes; ${marked.moments.length} moments compared`);

  await page.mouse.click(5, 5);
  await Until('the program start', () => page.evaluate(() => document.getElementById('note').hidden));
});

test('a .replay file dropped on the page plays', async () => {
  const script = 'wait 300\npress 0\nwait 700\ntype dropped\nwait 300\ndown ctrl\npress s\nup ctrl\nwait 100\n';
  const expected = support.ExportOf(support.Replay(replayCommand, work, script, kViewport.width, kViewport.height));
  const exported = page.waitForEvent('download', { timeout: 30000 });
  await page.evaluate((text) => {
    const data = new DataTransfer();
    data.items.add(new File([text], 'dropped.replay', { type: 'text/plain' }));
    document.getElementById('screen').dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }));
  }, script);
  const file = await Saved(await exported, 'dropped.ai');
  assert.ok(fs.readFileSync(file).equals(expected), 'the dropped performance\'s export');
});

test('nothing reached the browser\'s console as an error', () => {
  assert.deepStrictEqual(consoleErrors, []);
});

// What the page's browser tests share: the page served from this machine only, Debian's chromium
// (headless, driven by playwright-core, pinned in package-lock.json; nothing is downloaded), the
// replay tool as the reference, and the export read back.
'use strict';
const assert = require('node:assert');
const { execFileSync } = require('node:child_process');
const fs = require('node:fs');
const http = require('node:http');
const path = require('node:path');

let chromium;
try {
  ({ chromium } = require('playwright-core'));
} catch (e) {
  console.error('page tests: playwright-core is missing: run scripts/setup (npm ci in tests/platform/web)');
  process.exit(1);
}

// PAGE_DIR REPLAY_COMMAND... -- WORK_DIR, the work folder emptied.
function Arguments() {
  const args = process.argv.slice(2);
  const split = args.indexOf('--');
  const work = path.resolve(args[split + 1]);
  fs.rmSync(work, { recursive: true, force: true });
  fs.mkdirSync(work, { recursive: true });
  return { pageDir: path.resolve(args[0]), replayCommand: args.slice(1, split), work };
}

// Runs a replay script at a size; returns the files it wrote, by name.
let replays = 0;
function Replay(replayCommand, work, script, width, height) {
  const out = path.join(work, `replay${++replays}`);
  fs.writeFileSync(`${out}.replay`, script);
  execFileSync(replayCommand[0], [...replayCommand.slice(1), '--size', `${width}x${height}`, '--out', out, `${out}.replay`]);
  const files = {};
  for (const name of fs.readdirSync(out)) files[name] = fs.readFileSync(path.join(out, name));
  return files;
}

function ExportOf(replayFiles) {
  return Object.entries(replayFiles).find(([name]) => name.endsWith('.ai'))[1];
}

// The export's glyphs, in order: the number of strokes in each glyph's group.
function Glyphs(exportBytes) {
  const body = exportBytes.toString('latin1').split('\r\n')[4];
  return (body.match(/ u [^uU]* U/g) || []).map((group) => (group.match(/ l B/g) || []).length).join(' ');
}

function BorderLine(exportBytes) {
  return exportBytes.toString('latin1').split('\r\n')[6];
}

async function Until(what, condition, ms = 15000) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await condition();
    if (value) return value;
    if (Date.now() > end) assert.fail(`${what} did not happen within ${ms} ms`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

// Serves the page folder on a port of the loopback. `state.online` false answers nothing, as a
// network that is not there; `state.marker` is added to index.html, as an update of the page;
// `state.requested`, where given, gets every path asked for.
async function Serve(pageDir, state = { online: true, marker: '' }) {
  const types = { '.html': 'text/html', '.js': 'text/javascript', '.mjs': 'text/javascript', '.wasm': 'application/wasm',
                  '.svg': 'image/svg+xml', '.webmanifest': 'application/manifest+json' };
  const server = http.createServer((request, response) => {
    if (!state.online) return request.socket.destroy();
    const address = request.url.split('?')[0];
    if (state.requested) state.requested.push(address);
    // A file of the page's folder or of its video/ folder.
    const pathname = new URL(request.url, 'http://localhost').pathname;
    const name = pathname === '/' ? 'index.html'
      : pathname.startsWith('/video/') ? path.join('video', path.basename(pathname)) : path.basename(address);
    // `state.replayDir`: where the .replay files asked for lie, if not beside the page.
    const folder = state.replayDir && path.extname(name) === '.replay' ? state.replayDir : pageDir;
    fs.readFile(path.join(folder, name), (error, data) => {
      if (error) return response.writeHead(404).end();
      if (name === 'index.html' && state.marker) data = Buffer.concat([data, Buffer.from(`<!--${state.marker}-->\n`)]);
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { server, url: `http://127.0.0.1:${server.address().port}/` };
}

// Debian's chromium with a profile of its own; `options` as playwright's context options.
function Launch(profile, options) {
  return chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    acceptDownloads: true,
    ...options,
  });
}

// Collects what the page writes to the console as an error.
function WatchConsole(page, errors) {
  page.on('console', (message) => { if (message.type() === 'error') errors.push(message.text()); });
  page.on('pageerror', (error) => errors.push(error.message));
}

async function Download(page, work, action) {
  const download = page.waitForEvent('download', { timeout: 60000 });
  await action();
  const file = await download;
  const saved = path.join(work, `download-${Date.now()}-${Math.random().toString(36).slice(2)}.ai`);
  await file.saveAs(saved);
  return { name: file.suggestedFilename(), bytes: fs.readFileSync(saved) };
}

module.exports = { Arguments, Replay, ExportOf, Glyphs, BorderLine, Until, Serve, Launch, WatchConsole, Download };

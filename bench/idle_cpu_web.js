// Processor use while the page idles on its title in Debian's chromium, headless: the user and
// system time of every process of the browser (read from /proc) over SECONDS seconds once the
// title has been up for WARMUP seconds, as a percentage of one core; and the same for an empty
// page in the same browser, which is what the browser costs by itself.
// Usage: node bench/idle_cpu_web.js PAGE_DIR [WIDTHxHEIGHT] [SECONDS] [WARMUP]
//   (playwright-core from tests/platform/web: scripts/setup installs it)
'use strict';
const fs = require('node:fs');
const http = require('node:http');
const os = require('node:os');
const path = require('node:path');
const { chromium } = require(path.join(__dirname, '..', 'tests', 'platform', 'web', 'node_modules', 'playwright-core'));

const [pageDir, size = '1920x1080', seconds = '10', warmup = '9'] = process.argv.slice(2);
const [width, height] = size.split('x').map(Number);
const hz = 100;  // the kernel's clock ticks per second in /proc/PID/stat (USER_HZ)

// The processor time so far, in ticks, of `root` and every process below it.
function TreeTicks(root) {
  const parents = new Map(), ticks = new Map();
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      parents.set(Number(pid), Number(fields[1]));
      ticks.set(Number(pid), Number(fields[11]) + Number(fields[12]));
    } catch (e) { /* gone meanwhile */ }
  }
  let total = 0;
  for (const [pid, t] of ticks) {
    for (let p = pid; p > 1; p = parents.get(p) || 0) if (p === root) { total += t; break; }
  }
  return total;
}

// The browser's own process: the one started with this profile folder.
function BrowserPid(profile) {
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const args = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8').split('\0');
      if (args.some((a) => a === `--user-data-dir=${profile}`) && !args.some((a) => a.startsWith('--type='))) return Number(pid);
    } catch (e) { /* gone meanwhile */ }
  }
  throw new Error('idle_cpu_web: the browser\'s process was not found');
}

async function Measure(url) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'glyphorama-idle-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: '/usr/bin/chromium',
    headless: true,
    args: ['--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync'],
    viewport: { width, height },
  });
  try {
    const page = context.pages()[0] || (await context.newPage());
    await page.goto(url);
    await page.waitForTimeout(Number(warmup) * 1000);
    const pid = BrowserPid(profile);
    const before = TreeTicks(pid), start = process.hrtime.bigint();
    await page.waitForTimeout(Number(seconds) * 1000);
    const after = TreeTicks(pid), elapsed = Number(process.hrtime.bigint() - start) / 1e9;
    return { percent: (100 * (after - before)) / hz / elapsed, ticks: after - before, elapsed };
  } finally {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  }
}

(async () => {
  const server = http.createServer((request, response) => {
    if (request.url === '/empty') return response.writeHead(200, { 'Content-Type': 'text/html' }).end('<!doctype html><title>empty</title>');
    const name = request.url === '/' ? 'index.html' : path.basename(request.url);
    const types = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm', '.svg': 'image/svg+xml' };
    fs.readFile(path.join(pageDir, name), (error, data) => {
      if (error) return response.writeHead(404).end();
      response.writeHead(200, { 'Content-Type': types[path.extname(name)] || 'application/octet-stream' }).end(data);
    });
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  const base = `http://127.0.0.1:${server.address().port}`;
  for (const [what, url] of [['title', `${base}/`], ['empty page', `${base}/empty`]]) {
    const m = await Measure(url);
    console.log(`idle_cpu_percent ${what} ${m.percent.toFixed(2)} (${m.ticks} ticks of 1/${hz} s in ${m.elapsed.toFixed(1)} s, ${size})`);
  }
  server.close();
})().catch((error) => {
  console.error(error);
  process.exit(1);
});

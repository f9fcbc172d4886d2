// The phone edition against the desktop build, side by side in one run (a benchmark, not a test):
//
//   node web_bench.mjs WEB_DIR DESKTOP_GAME ROUTE
//
// - the whole-frame processor time of every scene the bot plays on ROUTE, headless, in the
//   desktop build and in the web build inside headless Chromium;
// - the first start from the local server to the first frame shown (a fresh browser, no copy
//   kept), and what it downloads, compressed as served;
// - the module's memory at its largest over the route.
import { execFileSync, spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { basename, join, resolve } from 'node:path';
import puppeteer from 'puppeteer-core';

const here = new URL('.', import.meta.url).pathname;
const [webDir, desktopGame, route] = process.argv.slice(2).map((a) => resolve(a));
if (!route) {
  console.error('usage: web_bench.mjs WEB_DIR DESKTOP_GAME ROUTE');
  process.exit(2);
}
const routeName = basename(route, '.route');

// "scene frames median p99 worst build ..." rows of the --budget table.
function budgetRows(lines) {
  const rows = new Map();
  let inTable = false;
  for (const line of lines) {
    if (/^scene\s+frames/.test(line)) {
      inTable = true;
      continue;
    }
    if (!inTable) continue;
    const m = line.match(/^(.+?)\s+(\d+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)\s+([\d.]+)/);
    if (!m) {
      inTable = false;
      continue;
    }
    rows.set(m[1].trim(), { frames: +m[2], median: +m[3], p99: +m[4], worst: +m[5], build: +m[6] });
  }
  return rows;
}

// The desktop build, headless.
const data = mkdtempSync(join(tmpdir(), 'gorvo-bench-'));
const desktopOut = execFileSync(desktopGame, ['--headless', '--bot', route, '--data-dir', data, '--budget'], {
  stdio: ['ignore', 'pipe', 'inherit'],
}).toString();
rmSync(data, { recursive: true, force: true });
const desktop = budgetRows(desktopOut.split('\n'));

// The web build, in the browser.
// Cross-origin isolated, so that the page's clock reads to a few microseconds (not 0.1 ms).
const server = spawn(process.execPath, [join(here, 'serve.mjs'), webDir, '0', '--isolated'], {
  stdio: ['ignore', 'pipe', 'inherit'],
});
const port = await new Promise((ok) => server.stdout.once('data', (d) => ok(Number(String(d).trim()))));
const base = `http://127.0.0.1:${port}/`;
const chromium =
  process.env.GORVO_CHROMIUM || execFileSync('sh', ['-c', 'command -v chromium']).toString().trim();
const args = ['--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--disable-background-networking',
  '--disable-component-update', '--disable-sync', '--no-first-run'];
if (process.getuid?.() === 0) args.push('--no-sandbox');
const phone = {
  viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent: 'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36',
};

async function withPage(url, body) {
  const profile = mkdtempSync(join(tmpdir(), 'gorvo-chromium-'));
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  try {
    const page = await browser.newPage();
    await page.emulate(phone);
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    return await body(page, lines);
  } finally {
    await browser.close();
    rmSync(profile, { recursive: true, force: true });
  }
}

const until = async (test, seconds, what) => {
  const end = Date.now() + seconds * 1000;
  while (!test()) {
    if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}`);
    await new Promise((r) => setTimeout(r, 50));
  }
};

// The first start: a browser that has never seen the game.
let first;
try {
  first = await withPage(base, async (page, lines) => {
  const cdp = await page.createCDPSession();
  await cdp.send('Network.enable');
  let bytes = 0;
  cdp.on('Network.loadingFinished', (e) => (bytes += e.encodedDataLength));
  await page.goto(base);
  await until(() => lines.some((l) => l.startsWith('gorvo: first frame shown')), 60, 'the first frame');
  const ms = Number(lines.find((l) => l.startsWith('gorvo: first frame shown')).match(/(\d+) ms/)[1]);
  return { ms, bytes };
});
} catch (e) {
  server.kill();
  throw e;
}

let web;
try {
  web = await withPage(`${base}?headless&budget&bot=${routeName}`, async (page, lines) => {
  await page.goto(`${base}?headless&budget&bot=${routeName}`);
  await until(() => lines.some((l) => l.startsWith('gorvo: the run ended')), 600, 'the route to end');
  if (!lines.includes('gorvo: the run ended with status 0')) {
    for (const l of lines.filter((l) => l.startsWith('gorvo:')).slice(-8)) console.error('  ' + l);
    throw new Error('the bot failed in the page');
  }
  const memory = Number((lines.find((l) => l.startsWith('gorvo: memory at most')) || '0').match(/(\d+)/)[1]);
  return { rows: budgetRows(lines), memory, lines };
});
} finally {
  server.kill();
}

console.log(`== the web build against the desktop build: ${routeName}, headless, on this machine`);
console.log(
  'scene               frames  desktop median ms  web median ms  ratio  desktop p99  web p99  web worst  desktop build ms  web build ms',
);
for (const [name, d] of desktop) {
  const w = web.rows.get(name);
  if (!w) continue;
  const ratio = d.median > 0 ? (w.median / d.median).toFixed(2) : '-';
  console.log(
    `${name.padEnd(18)} ${String(w.frames).padStart(7)} ${d.median.toFixed(3).padStart(18)} ${w.median
      .toFixed(3)
      .padStart(14)} ${ratio.padStart(6)} ${d.p99.toFixed(3).padStart(12)} ${w.p99.toFixed(3).padStart(8)} ${w.worst
      .toFixed(3)
      .padStart(10)} ${d.build.toFixed(1).padStart(17)} ${w.build.toFixed(1).padStart(13)}`,
  );
}
// The whole run's real time over its frames (scene builds included), which no clock's grain blurs.
const mean = (lines) => {
  const m = lines.find((l) => l.startsWith('simulated'))?.match(/in ([\d.]+) s of real time/);
  return m ? Number(m[1]) : NaN;
};
const frames = [...web.rows.values()].reduce((n, r) => n + r.frames, 0);
const desktopMs = (mean(desktopOut.split('\n')) * 1000) / frames;
const webMs = (mean(web.lines) * 1000) / frames;
console.log(
  `whole run, real time a frame: desktop ${desktopMs.toFixed(3)} ms, web ${webMs.toFixed(3)} ms: ${(webMs / desktopMs).toFixed(2)}x`,
);
console.log(`first start from the local server to the first frame shown: ${first.ms} ms`);
console.log(`downloaded by a first start, as served (gzip): ${(first.bytes / 1048576).toFixed(2)} MB`);
console.log(`the module's memory at its largest over the route: ${(web.memory / 1048576).toFixed(0)} MB`);

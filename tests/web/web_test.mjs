// The phone edition as a player meets it: the web build served on this machine and played in
// headless Chromium by touch, in a phone's shape (landscape 915x412 CSS pixels at a pixel ratio
// of 2.625, touch, a phone's user agent).
//
//   node web_test.mjs WEB_DIR OUT_DIR
//
// The game's trace comes to the page's console (?trace), and two small hooks of the page's
// module say where an on-screen button is and where the player stands, so that the test taps
// what a player would tap. Screenshots and, on a failure, the last console lines go to OUT_DIR.
import { spawn } from 'node:child_process';
import { execFileSync } from 'node:child_process';
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve } from 'node:path';
import { inflateSync } from 'node:zlib';
import puppeteer from 'puppeteer-core';

const here = new URL('.', import.meta.url).pathname;
const webDir = resolve(process.argv[2] || 'build/web');
const outDir = resolve(process.argv[3] || 'build/web-test/output');
mkdirSync(outDir, { recursive: true });

const phone = {
  viewport: { width: 915, height: 412, deviceScaleFactor: 2.625, isMobile: true, hasTouch: true, isLandscape: true },
  userAgent:
    'Mozilla/5.0 (Linux; Android 14; Pixel 7) AppleWebKit/537.36 (KHTML, like Gecko) Chrome/126.0.0.0 Mobile Safari/537.36',
};

function say(text) {
  process.stderr.write(`web test: ${text}\n`);
}

function chromiumPath() {
  if (process.env.GORVO_CHROMIUM) return process.env.GORVO_CHROMIUM;
  for (const name of ['chromium', 'chromium-browser', 'google-chrome']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch {
      // try the next
    }
  }
  throw new Error('no chromium on the PATH (Debian package chromium), and GORVO_CHROMIUM is not set');
}

// ----------------------------------------------------------------------------- the server

function startServer() {
  return new Promise((ok, fail) => {
    const server = spawn(process.execPath, [join(here, 'serve.mjs'), webDir, '0'], { stdio: ['ignore', 'pipe', 'inherit'] });
    server.stdout.once('data', (d) => ok({ server, port: Number(String(d).trim()) }));
    server.once('exit', (code) => fail(new Error(`the server stopped (${code})`)));
  });
}

// ----------------------------------------------------------------------------- the pictures

// The share of a PNG's pixels brighter than `threshold` (8-bit RGB or RGBA, not interlaced).
function litShare(png, threshold = 40) {
  let i = 8;
  let width = 0;
  let height = 0;
  let bpp = 4;
  const idat = [];
  while (i < png.length) {
    const n = png.readUInt32BE(i);
    const type = png.toString('ascii', i + 4, i + 8);
    const data = png.subarray(i + 8, i + 8 + n);
    if (type === 'IHDR') {
      width = data.readUInt32BE(0);
      height = data.readUInt32BE(4);
      bpp = data[9] === 6 ? 4 : 3;
    } else if (type === 'IDAT') idat.push(data);
    i += 12 + n;
  }
  const raw = inflateSync(Buffer.concat(idat));
  const stride = width * bpp;
  let prev = Buffer.alloc(stride);
  let lit = 0;
  for (let y = 0; y < height; ++y) {
    const f = raw[y * (stride + 1)];
    const line = Buffer.from(raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1)));
    for (let x = 0; x < stride; ++x) {
      const a = x >= bpp ? line[x - bpp] : 0;
      const b = prev[x];
      const c = x >= bpp ? prev[x - bpp] : 0;
      let p = 0;
      if (f === 1) p = a;
      else if (f === 2) p = b;
      else if (f === 3) p = (a + b) >> 1;
      else if (f === 4) {
        const q = a + b - c;
        const pa = Math.abs(q - a);
        const pb = Math.abs(q - b);
        const pc = Math.abs(q - c);
        p = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      line[x] = (line[x] + p) & 255;
    }
    for (let x = 0; x < width; ++x) {
      const o = x * bpp;
      if (Math.max(line[o], line[o + 1], line[o + 2]) > threshold) ++lit;
    }
    prev = line;
  }
  return lit / (width * height);
}

// ----------------------------------------------------------------------------- the game's page

class Game {
  constructor(page) {
    this.page = page;
    this.lines = [];
    this.events = [];
    page.on('console', (m) => {
      const text = m.text();
      this.lines.push(text);
      if (text.startsWith('{"t":')) {
        try {
          this.events.push(JSON.parse(text));
        } catch {
          // not a trace line after all
        }
      }
    });
    page.on('pageerror', (e) => this.lines.push('page error: ' + e.message));
  }

  static async open(context, url) {
    const page = await context.newPage();
    await page.emulate(phone);
    const game = new Game(page);
    await page.goto(url);
    await game.until(() => game.lines.includes('gorvo: started'), 60, 'the game to start');
    return game;
  }

  async until(test, seconds, what) {
    const end = Date.now() + seconds * 1000;
    for (;;) {
      const got = await test();
      if (got) return got;
      if (Date.now() > end) throw new Error(`waited ${seconds} s for ${what}`);
      await new Promise((r) => setTimeout(r, 100));
    }
  }

  event(name, fields = {}) {
    return this.events.find((e) => e.event === name && Object.entries(fields).every(([k, v]) => e[k] === v));
  }

  untilEvent(name, fields, seconds) {
    const from = this.events.length;
    const match = (e) => e.event === name && Object.entries(fields).every(([k, v]) => e[k] === v);
    return this.until(() => this.events.slice(from).find(match), seconds, `${name} ${JSON.stringify(fields)}`);
  }

  // Where an on-screen element is, in the page's CSS pixels from the top left.
  async point(path) {
    return this.page.evaluate((p) => {
      const text = Module.ccall('gorvo_ui_point', 'string', ['string'], [p]);
      if (!text) return null;
      const [x, y] = text.split(' ').map(Number);
      const c = document.getElementById('canvas');
      const ratio = c.width / c.clientWidth;
      return { x: x / ratio, y: (c.height - y) / ratio };
    }, path);
  }

  async tap(path, seconds = 20) {
    const at = await this.until(() => this.point(path), seconds, `${path} on the screen`);
    await this.page.touchscreen.tap(at.x, at.y);
    return at;
  }

  async player() {
    const text = await this.page.evaluate(() => Module.ccall('gorvo_player_position', 'string', [], []));
    if (!text) return null;
    const [x, y, z, heading] = text.split(' ').map(Number);
    return { x, y, z, heading };
  }

  // Fingers down, moved in steps and lifted, all through the browser's touch events: each
  // finger is [x0, y0, x1, y1] in CSS pixels.
  async drag(fingers, seconds) {
    const cdp = await this.page.createCDPSession();
    const at = (t) =>
      fingers.map(([x0, y0, x1, y1], id) => ({ x: x0 + (x1 - x0) * t, y: y0 + (y1 - y0) * t, id }));
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: at(0) });
    const steps = Math.max(2, Math.round(seconds * 20));
    for (let i = 1; i <= steps; ++i) {
      await new Promise((r) => setTimeout(r, (seconds * 1000) / steps));
      await cdp.send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: at(Math.min(1, (i / steps) * 4)) });
    }
    await cdp.send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
    await cdp.detach();
  }

  async shot(name) {
    const png = Buffer.from(await this.page.screenshot({ type: 'png' }));
    writeFileSync(join(outDir, name + '.png'), png);
    return png;
  }
}

// ----------------------------------------------------------------------------- the checks

const { server, port } = await startServer();
const base = `http://127.0.0.1:${port}/`;
// The trace on the console, and a small canvas: SwiftShader draws on the processor, and a
// two-core machine draws the phone's full canvas at a frame a second or less.
const gameQuery = '?trace&pixels=200000';
const profile = mkdtempSync(join(tmpdir(), 'gorvo-chromium-'));
const args = [
  '--use-angle=swiftshader',
  '--enable-unsafe-swiftshader',
  '--ignore-gpu-blocklist',
  '--disable-background-networking',
  '--disable-component-update',
  '--disable-sync',
  '--disable-quic',
  '--no-first-run',
  '--autoplay-policy=user-gesture-required',
];
// Chromium will not start as root with its sandbox; only then does the test turn it off.
if (process.getuid?.() === 0) args.push('--no-sandbox');
const browser = await puppeteer.launch({ executablePath: chromiumPath(), headless: true, userDataDir: profile, args });

let current = null; // the game a failure is reported for
let failed = false;
const started = Date.now();
async function check(name, body) {
  const t0 = Date.now();
  try {
    await body();
    say(`ok   ${name} (${((Date.now() - t0) / 1000).toFixed(1)} s)`);
  } catch (e) {
    failed = true;
    say(`FAIL ${name}: ${e.message}`);
    if (current) {
      say('the page said, last:');
      for (const l of current.lines.slice(-25)) process.stderr.write('    ' + l.slice(0, 400) + '\n');
      await current.shot('failed-' + name.replace(/[^a-z0-9]+/gi, '-')).catch(() => {});
    }
  }
}

try {
  const context = browser.defaultBrowserContext();

  await check('the served page draws the menu', async () => {
    current = await Game.open(context, base + gameQuery);
    // A first run asks for the brightness first, over the menu.
    await current.tap('Canvas/BrightnessCheck/Panel/Done');
    await current.until(() => current.point('Canvas/Menu/NewGame'), 20, 'the menu');
    await new Promise((r) => setTimeout(r, 1000));
    const share = litShare(await current.shot('menu'));
    if (share < 0.02) throw new Error(`the menu's picture is black (${(share * 100).toFixed(2)} % of it lit)`);
  });

  await check('New game reaches the intro, and its pages the shed', async () => {
    await current.tap('Canvas/Menu/NewGame');
    await current.untilEvent('scene_loaded', { name: 'Intro' }, 30);
    await current.tap('Story/Page0/Next');
    await current.tap('Story/Page1/Yes');
    await current.untilEvent('scene_loaded', { index: 2 }, 60);
    await current.shot('shed');
  });

  await check('a drag on the joystick walks the player while a second finger looks round', async () => {
    // The player gets up first (the wake-up plays in the player's own body).
    await current.until(() => current.event('pref_set', { key: 'WakeUpScene' }), 240, 'the wake-up');
    const before = await current.until(() => current.player(), 20, 'the player');
    // The joystick's finger on the left, pushed up (forward); the look finger on the right.
    await current.drag(
      [
        [150, 300, 150, 200],
        [700, 200, 780, 200],
      ],
      2.5,
    );
    const after = await current.player();
    const moved = Math.hypot(after.x - before.x, after.z - before.z);
    const turned = Math.abs(((after.heading - before.heading + 540) % 360) - 180);
    if (moved < 0.5) throw new Error(`the player moved ${moved.toFixed(2)} m`);
    if (turned < 2) throw new Error(`the view turned ${turned.toFixed(1)} degrees`);
    say(`     walked ${moved.toFixed(2)} m and turned ${turned.toFixed(1)} degrees`);
    await current.shot('walked');
  });

  await check('a reload keeps the progress, and so does a new page after the old one closed', async () => {
    // The progress was saved when the shed was reached; the page keeps it in the browser's storage.
    await current.until(() => current.lines.includes('gorvo: saves kept'), 20, 'the saves to be kept');
    await current.page.reload();
    current.lines = [];
    current.events = [];
    await current.until(() => current.lines.includes('gorvo: started'), 60, 'the game to start again');
    await current.until(() => current.point('Canvas/Menu/Continue'), 20, 'Continue on the menu after the reload');
    await current.page.close();
    current = await Game.open(context, base + gameQuery);
    await current.until(() => current.point('Canvas/Menu/Continue'), 20, 'Continue on the menu in a new page');
    await current.shot('menu-continue');
  });

  await check('the bot plays the way to the upper floor inside the page', async () => {
    await current.page.close();
    // A fresh store, as the route expects: a browser context of its own.
    const fresh = await browser.createBrowserContext();
    current = await Game.open(fresh, base + '?trace&headless&bot=to_the_upper_floor');
    await current.until(() => current.lines.find((l) => l.startsWith('gorvo: the run ended')), 240, 'the route to end');
    if (!current.lines.includes('gorvo: the run ended with status 0')) throw new Error('the bot did not finish the route');
    if (!current.event('scene_loaded', { index: 4 })) throw new Error('the upper floor was never loaded');
    await current.page.close();
    await fresh.close();
  });

  await check('with the server stopped, the installed page still starts the game', async () => {
    current = await Game.open(context, base);
    await current.page.evaluate(() => navigator.serviceWorker.ready.then(() => true));
    await current.until(
      () => current.page.evaluate(() => !!navigator.serviceWorker.controller),
      30,
      'the service worker to control the page',
    );
    server.kill();
    await new Promise((r) => setTimeout(r, 500));
    await current.page.close();
    current = await Game.open(context, base);
    await current.until(() => current.point('Canvas/Menu/Continue'), 20, 'the menu, offline');
    await current.shot('offline');
  });
} finally {
  await browser.close().catch(() => {});
  server.kill();
  rmSync(profile, { recursive: true, force: true });
}

say(`${failed ? 'FAILED' : 'passed'} in ${((Date.now() - started) / 1000).toFixed(1)} s; screenshots in ${outDir}`);
process.exit(failed ? 1 : 0);

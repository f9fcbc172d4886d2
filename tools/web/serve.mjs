// Serves the web build on this machine: node tools/web/serve.mjs DIR [PORT] [--isolated]
// Only on 127.0.0.1, only files inside DIR, with the MIME types a browser needs (WebAssembly
// must be application/wasm) and gzip where the browser takes it, as a static host would.
// --isolated adds the headers that make the page cross-origin isolated (what a build with
// threads needs, and what gives the page's clock its fine resolution for the benchmark).
import { createServer } from 'node:http';
import { readFile, stat } from 'node:fs/promises';
import { extname, join, normalize, resolve, sep } from 'node:path';
import { gzipSync } from 'node:zlib';

const isolated = process.argv.includes('--isolated');
const plain = process.argv.slice(2).filter((a) => a !== '--isolated');
const root = resolve(plain[0] || 'build/web');
const port = Number(plain[1] || 8080);
if (!Number.isInteger(port) || port < 0 || port > 65535) {
  console.error(`gorvo: ${process.argv[3]} is not a port`);
  process.exit(2);
}

const types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.mjs': 'text/javascript; charset=utf-8',
  '.css': 'text/css; charset=utf-8',
  '.wasm': 'application/wasm',
  '.data': 'application/octet-stream',
  '.json': 'application/json',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
  '.txt': 'text/plain; charset=utf-8',
  '.route': 'text/plain; charset=utf-8',
};
const zipped = new Map(); // path -> { mtime, body }

const server = createServer(async (req, res) => {
  try {
    if (req.method !== 'GET' && req.method !== 'HEAD') {
      res.writeHead(405, { Allow: 'GET, HEAD' }).end();
      return;
    }
    let path = decodeURIComponent(new URL(req.url, 'http://localhost').pathname);
    if (path.endsWith('/')) path += 'index.html';
    const file = normalize(join(root, path));
    if (file !== root && !file.startsWith(root + sep)) {
      res.writeHead(403).end();
      return;
    }
    const info = await stat(file).catch(() => null);
    if (!info || !info.isFile()) {
      res.writeHead(404, { 'Content-Type': 'text/plain' }).end('not found\n');
      return;
    }
    const type = types[extname(file)] || 'application/octet-stream';
    const headers = {
      'Content-Type': type,
      // The file names carry no version: the browser asks again each time, and the service
      // worker keeps the offline copy.
      'Cache-Control': 'no-cache',
      'X-Content-Type-Options': 'nosniff',
    };
    if (isolated) {
      headers['Cross-Origin-Opener-Policy'] = 'same-origin';
      headers['Cross-Origin-Embedder-Policy'] = 'require-corp';
    }
    let body = await readFile(file);
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && type !== 'image/png') {
      let z = zipped.get(file);
      if (!z || z.mtime !== info.mtimeMs) {
        z = { mtime: info.mtimeMs, body: gzipSync(body, { level: 9 }) };
        zipped.set(file, z);
      }
      body = z.body;
      headers['Content-Encoding'] = 'gzip';
      headers.Vary = 'Accept-Encoding';
    }
    headers['Content-Length'] = body.length;
    res.writeHead(200, headers);
    res.end(req.method === 'HEAD' ? undefined : body);
  } catch (e) {
    res.writeHead(500).end();
    console.error('gorvo: ' + e.message);
  }
});
server.listen(port, '127.0.0.1', () => {
  console.error(`gorvo: serving ${root} on http://127.0.0.1:${server.address().port}/`);
  console.log(server.address().port);
});

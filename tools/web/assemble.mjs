// Assembles the web build's page: node tools/web/assemble.mjs MODULE_DIR PAGE_DIR OUT_DIR
// copies the module (gorvo-game.js, .wasm, .data) and the page's own files into OUT_DIR, and
// writes the service worker with the list of every file and a version made from their contents,
// so that an installed copy updates as a whole when anything changes.
import { createHash } from 'node:crypto';
import { copyFileSync, mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { join, relative } from 'node:path';

const [moduleDir, pageDir, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error('usage: assemble.mjs MODULE_DIR PAGE_DIR OUT_DIR');
  process.exit(2);
}

rmSync(outDir, { recursive: true, force: true });
mkdirSync(outDir, { recursive: true });

const files = [];
function copy(from, to) {
  mkdirSync(join(outDir, to, '..'), { recursive: true });
  copyFileSync(from, join(outDir, to));
  files.push(to);
}
for (const f of ['gorvo-game.js', 'gorvo-game.wasm', 'gorvo-game.data']) copy(join(moduleDir, f), f);
(function walk(dir) {
  for (const name of readdirSync(dir).sort()) {
    const path = join(dir, name);
    if (statSync(path).isDirectory()) walk(path);
    else if (name !== 'sw.js') copy(path, relative(pageDir, path));
  }
})(pageDir);

const hash = createHash('sha256');
for (const f of files.sort()) hash.update(f).update(readFileSync(join(outDir, f)));
const version = hash.digest('hex').slice(0, 16);
const list = ['./', ...files];
const worker = readFileSync(join(pageDir, 'sw.js'), 'utf8')
  .replace('@VERSION@', version)
  .replace('@FILES@', JSON.stringify(list));
writeFileSync(join(outDir, 'sw.js'), worker);
writeFileSync(join(outDir, 'version.txt'), version + '\n');
console.error(`web page in ${outDir}: ${files.length + 1} files, version ${version}`);

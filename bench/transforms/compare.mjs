// One cue edit on a show of 2,000 cues through dispatch_show_transform,
// natively (transforms_bench --summary) and in WebAssembly (the test module,
// timed inside the module), and in WebAssembly with the JSON text in and out
// that a caller outside the module pays. Prints one table in milliseconds.
//
//   node bench/transforms/compare.mjs <build dir>
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { join, resolve } from 'node:path';
import { pathToFileURL } from 'node:url';

const buildDir = resolve(process.argv[2] ?? 'build');
const CUES = 2000;
const EDITS = 500;
const TEXT_EDITS = 50;

const native = JSON.parse(execFileSync(join(buildDir, 'bench/transforms/transforms_bench'), ['--summary'], { encoding: 'utf8' }));

const out = join(buildDir, 'wasm-out');
// The module's node start-up reads these CommonJS globals, which an ES
// module does not have.
globalThis.__dirname = out;
globalThis.require = createRequire(import.meta.url);
const factory = await import(pathToFileURL(join(out, 'orvelle_common_testing_wasm.mjs')).href);
const module = await factory.default({ wasmBinary: readFileSync(join(out, 'orvelle_common_testing_wasm.wasm')) });
const unwrap = (answer) => {
  const parsed = JSON.parse(answer);
  if (parsed.error !== undefined) throw new Error(parsed.error);
  return parsed.ok;
};
const inWasm = {};
for (const move of [false, true]) inWasm[move ? 'move' : 'notes'] = unwrap(module.bench_cue_edits(CUES, EDITS, move));

// The same edits with the document as JSON text in and out of the module.
const withText = {};
for (const move of [false, true]) {
  let show = JSON.stringify(unwrap(module.bench_show(CUES)));
  const times = [];
  for (let n = 0; n < TEXT_EDITS; n++) {
    const args = JSON.stringify(unwrap(module.bench_cue_edit_args(show, n, move)));
    const start = performance.now();
    const answer = module.apply_show_transform('setCue', show, args);
    times.push(performance.now() - start);
    show = JSON.stringify(unwrap(answer));
  }
  times.sort((a, b) => a - b);
  withText[move ? 'move' : 'notes'] = { median: times[Math.floor(times.length / 2)], p90: times[Math.floor(times.length * 0.9)] };
}

const ms = (value) => value.toFixed(3).padStart(9);
console.log(`one cue edit on a ${CUES}-cue show (ms; goal natively: median < 2)`);
console.log('edit    | native median  p90 | wasm median   p90 | wasm + JSON text median   p90');
for (const kind of ['notes', 'move']) {
  console.log(
    `${kind.padEnd(7)} | ${ms(native[kind].median)} ${ms(native[kind].p90)} | ${ms(inWasm[kind].median)} ${ms(inWasm[kind].p90)} | ${ms(withText[kind].median)} ${ms(withText[kind].p90)}`,
  );
}
const met = native.notes.median < 2 && native.move.median < 2;
console.log(`native goal (< 2 ms): ${met ? 'met' : 'NOT met'}`);

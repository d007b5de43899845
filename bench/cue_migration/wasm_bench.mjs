// The WebAssembly half of the cue-migration benchmark: runs the pages'
// export "migrate_cue_positions" on the layouts cue_migration_bench wrote,
// keeps the fastest of three runs, and checks that each answer is the native
// one byte for byte. Prints one JSON line per version.
//   node wasm_bench.mjs BUILD_DIR DIR VERSION...
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { pathToFileURL } from "node:url";

const [buildDir, dir, ...versions] = process.argv.slice(2);
const wasmDir = resolve(buildDir, "wasm-out");
// The module's glue looks for the CommonJS __dirname when it runs in node.
globalThis.__dirname = wasmDir;
const factory = (await import(pathToFileURL(join(wasmDir, "orvelle_common_wasm.mjs")).href)).default;
const module = await factory({ wasmBinary: readFileSync(join(wasmDir, "orvelle_common_wasm.wasm")) });
const runs = Number(process.env.CUE_BENCH_RUNS ?? 3);

const read = (name) => readFileSync(join(dir, name), "utf8");
const original = read("out/original.model.json");
const cues = read("cues.json");
for (const version of versions) {
  const revised = read(`out/${version}.model.json`);
  let best = Infinity;
  let answer = "";
  for (let k = 0; k < runs; k += 1) {
    const start = performance.now();
    answer = module.migrate_cue_positions(original, revised, cues);
    best = Math.min(best, performance.now() - start);
  }
  const native = read(`out/${version}.answer.json`);
  console.log(JSON.stringify({ version, wasmJsonEntryMs: best, sameAsNative: answer === native }));
}

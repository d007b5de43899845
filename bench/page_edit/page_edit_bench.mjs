// One show action at a time on the page's replica of a 2,000-cue show, in
// Node on the real CRDT module: the time of each edit (the draft, the
// writes into the document, the commit and the state read back), median
// and 90th percentile. Run from web/ (see run), whose Vite bundles edits.ts.
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { buildDir } from "../../web/tests/support/paths.mjs";
import { wasmDir } from "../../web/tests/support/replica_harness.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";

const CUES = Number(process.env.PAGE_EDIT_CUES ?? 2000);
const EDITS = Number(process.env.PAGE_EDIT_EDITS ?? 200);
const WARMUP = 20;

const web = fileURLToPath(new URL("../../web", import.meta.url));
// Vite as web/ has it installed.
const { build } = await import(pathToFileURL(createRequire(join(web, "package.json")).resolve("vite")).href);

async function bundle() {
  const output = await build({
    configFile: false,
    root: web,
    logLevel: "warn",
    build: {
      write: false,
      minify: false,
      target: "node20",
      lib: { entry: fileURLToPath(new URL("edits.ts", import.meta.url)), formats: ["es"], fileName: "edits" },
    },
  });
  const folder = join(buildDir, "bench", "page_edit");
  mkdirSync(folder, { recursive: true });
  const path = join(folder, "edits.mjs");
  writeFileSync(path, output[0].output[0].code);
  return path;
}

const sorted = (values) => [...values].sort((a, b) => a - b);
const at = (values, p) => sorted(values)[Math.min(values.length - 1, Math.floor(values.length * p))];

const { editCases } = await import(pathToFileURL(await bundle()).href);
const factory = (await import(pathToFileURL(join(wasmDir, "orvelle_crdt_wasm.mjs")).href)).default;
const show = scriptShow();
show.cues = manyCues({ pages: 180, count: CUES });
const cases = await editCases(factory, readFileSync(join(wasmDir, "orvelle_crdt_wasm.wasm")), show);

const rows = [];
for (const { name, run } of cases) {
  for (let i = 0; i < WARMUP; i++) run(i);
  const times = [];
  for (let i = WARMUP; i < WARMUP + EDITS; i++) {
    const start = performance.now();
    run(i);
    times.push(performance.now() - start);
  }
  rows.push([name, `median ${at(times, 0.5).toFixed(2)} ms, p90 ${at(times, 0.9).toFixed(2)} ms`]);
}
console.log(`page edits on ${CUES} cues, ${EDITS} each (Node ${process.version})`);
const width = Math.max(...rows.map(([name]) => name.length));
for (const [name, figures] of rows) console.log(`  ${name.padEnd(width)}  ${figures}`);

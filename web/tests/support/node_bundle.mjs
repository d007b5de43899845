// A TypeScript module of the pages bundled for node (with its imports), for
// tests and benchmarks that run the pages' own code outside a browser.
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import { build } from "vite";

const web = fileURLToPath(new URL("../..", import.meta.url));

// `entry` is relative to web/; answers the loaded module.
export async function importBundled(entry) {
  const output = await build({
    configFile: false,
    root: web,
    logLevel: "warn",
    build: { write: false, ssr: join(web, entry), target: "node20", rollupOptions: { output: { format: "es" } } },
  });
  const folder = mkdtempSync(join(tmpdir(), "orvelle-bundle-"));
  const file = join(folder, `${entry.replace(/^.*\//, "").replace(/\.tsx?$/, "")}.mjs`);
  writeFileSync(file, output.output[0].code);
  return import(pathToFileURL(file).href);
}

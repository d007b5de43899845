// The page's replica and synchronisation as one script for a blank page of a
// document window (src/replica/testing/window_harness.ts), for the tests and
// benchmarks that drive replicas in the real application.
import { join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

import { build } from "vite";

import { buildDir } from "./paths.mjs";

const web = fileURLToPath(new URL("../..", import.meta.url));
export const wasmDir = resolve(process.env.ORVELLE_WASM_DIR ?? join(buildDir, "wasm-out"));

export async function harnessScript() {
  const output = await build({
    configFile: false,
    root: web,
    logLevel: "warn",
    resolve: { alias: { "@wasm": wasmDir } },
    define: {
      __APP_VERSION__: JSON.stringify("0.0.0"),
      __PRODUCT_NAME__: JSON.stringify("Orvelle"),
      "process.env.NODE_ENV": JSON.stringify("production"),
    },
    build: {
      write: false,
      minify: false,
      target: "es2022",
      lib: { entry: join(web, "src/replica/testing/window_harness.ts"), formats: ["iife"], name: "replicaHarness" },
    },
  });
  return output[0].output[0].code;
}

/// <reference types="vitest/config" />
import { cpSync, readdirSync, existsSync } from "node:fs";
import { resolve } from "node:path";
import { defineConfig, type Plugin } from "vite";
import react from "@vitejs/plugin-react";

import { pageNotices } from "./build-tools/page_notices";

// One page per window kind: every folder under pages/ with an index.html.
const pagesDir = resolve(__dirname, "pages");
const pages = Object.fromEntries(
  readdirSync(pagesDir)
    .filter((name) => existsSync(resolve(pagesDir, name, "index.html")))
    .map((name) => [name, resolve(pagesDir, name, "index.html")]),
);

// The PDF viewer's data files (character maps, standard fonts, image
// decoders), copied beside the pages so that nothing is fetched from elsewhere.
function pdfjsDataFiles(): Plugin {
  const library = resolve(__dirname, "node_modules/pdfjs-dist");
  return {
    name: "orvelle-pdfjs-data",
    apply: "build",
    writeBundle(options) {
      for (const folder of ["cmaps", "standard_fonts", "wasm", "iccs"]) {
        const from = resolve(library, folder);
        if (existsSync(from)) cpSync(from, resolve(options.dir!, "pdfjs", folder), { recursive: true });
      }
    },
  };
}

const wasmDir = resolve(process.env.ORVELLE_WASM_DIR ?? resolve(__dirname, "../build/wasm-out"));
// The repository's root, for the program's licence (LICENSE.txt), which the
// About page imports: a file alone cannot be allowed for an import with a query.
const repositoryRoot = resolve(__dirname, "..");

export default defineConfig({
  plugins: [react(), pdfjsDataFiles(), pageNotices()],
  base: "./",
  resolve: { alias: { "@wasm": wasmDir } },
  define: {
    __APP_VERSION__: JSON.stringify(process.env.ORVELLE_VERSION ?? "0.0.0"),
    __PRODUCT_NAME__: JSON.stringify(process.env.ORVELLE_PRODUCT_NAME ?? "Orvelle"),
  },
  build: {
    outDir: resolve(process.env.ORVELLE_WEB_DIST ?? resolve(__dirname, "dist")),
    emptyOutDir: true,
    target: "es2022",
    sourcemap: false,
    rollupOptions: { input: pages },
  },
  server: { port: 1420, strictPort: true, fs: { allow: [__dirname, wasmDir, repositoryRoot] } },
  test: {
    include: ["src/**/*.test.ts", "src/**/*.test.tsx"],
    environment: "node",
    // Generous: some cases move megabytes through WebAssembly on a busy machine.
    testTimeout: 30000,
  },
});

// The open-source notices shipped with the pages list exactly the libraries
// that are shipped: every npm package with code in the pages' bundle, and
// every native library the program loads or was compiled with.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { describe, it } from "node:test";
import { build } from "vite";

import { appBinary, buildDir, webDist } from "./support/paths.mjs";

const webRoot = new URL("..", import.meta.url).pathname;

// The npm packages whose modules rollup put into the output chunks.
async function bundledPackages() {
  const scratch = mkdtempSync(join(tmpdir(), "orvelle-bundle-"));
  process.env.ORVELLE_WASM_DIR ??= resolve(buildDir, "wasm-out");
  try {
    const outputs = await build({
      configFile: join(webRoot, "vite.config.ts"),
      root: webRoot,
      logLevel: "silent",
      build: { write: false, outDir: scratch, emptyOutDir: false },
    });
    const names = new Set();
    for (const output of [outputs].flat()) {
      for (const item of output.output) {
        if (item.type !== "chunk") continue;
        for (const id of Object.keys(item.modules)) {
          // The innermost node_modules folder: a package may bring its own copy of another.
          const path = id.split("?")[0].replace(/^\0/, "");
          const match = /\/node_modules\/((?:@[^/]+\/)?[^/]+)\/(?!.*node_modules\/)/.exec(path);
          if (match) names.add(match[1]);
        }
      }
    }
    return names;
  } finally {
    rmSync(scratch, { recursive: true, force: true });
  }
}

describe("open-source notices", () => {
  it("name every npm package in the pages' bundle, each with its licence and licence text", async () => {
    const listed = JSON.parse(readFileSync(join(webDist, "notices/page-libraries.json"), "utf8"));
    const text = readFileSync(join(webDist, "notices/page-libraries.txt"), "utf8");
    const bundled = await bundledPackages();
    assert.deepEqual(listed.map((p) => p.name).sort(), [...bundled].sort());
    for (const name of ["react", "react-dom", "scheduler", "markdown-it", "minisearch"]) assert.ok(bundled.has(name), name);
    const lock = JSON.parse(readFileSync(join(webRoot, "package-lock.json"), "utf8"));
    for (const entry of listed) {
      const installed = Object.entries(lock.packages).filter(
        ([path, info]) => path.endsWith(`node_modules/${entry.name}`) && info.version === entry.version,
      );
      assert.ok(installed.length > 0, `${entry.name} ${entry.version} is installed from the lock file`);
      assert.ok(installed.some(([, info]) => !info.dev), `${entry.name} is a dependency of the pages, not a tool`);
      assert.ok(entry.license && entry.license !== "see the package", `${entry.name} has a licence`);
      const section = text.split(/^-{72}$/m).find((part) => part.startsWith(`\n${entry.name} ${entry.version}\n`));
      assert.ok(section && section.length > 200, `${entry.name} has its licence text`);
    }
  });

  it("name every native library the program loads and the header-only ones it is compiled with", () => {
    assert.ok(existsSync(appBinary), "the program is built");
    const listed = JSON.parse(readFileSync(join(webDist, "notices/core-libraries.json"), "utf8"));
    const sources = new Set(listed.map((l) => l.name));
    // The shared libraries the program itself names, traced to their Debian source packages.
    const needed = execFileSync("readelf", ["-d", appBinary])
      .toString()
      .split("\n")
      .map((line) => /\(NEEDED\)\s+Shared library: \[(.+)\]/.exec(line)?.[1])
      .filter(Boolean);
    const system = new Set(["glibc", "gcc-12"]);
    for (const library of needed) {
      const path = execFileSync("sh", ["-c", `ldconfig -p | awk '$1 == "${library}" { print $NF; exit }'`]).toString().trim();
      if (!path) continue;
      const owner = execFileSync("sh", ["-c", `dpkg -S "$(realpath '${path}')" 2>/dev/null || dpkg -S '${path}'`])
        .toString()
        .split(":")[0];
      const source = execFileSync("dpkg-query", ["-W", "-f=${source:Package}", owner]).toString() || owner;
      if (system.has(source)) continue;
      assert.ok(sources.has(source), `${library} (${source}) is in the notices`);
    }
    for (const name of ["curl", "libsodium", "zlib", "webkit2gtk", "gtk+3.0", "nlohmann-json3", "boost1.81", "spdlog", "fmtlib"]) {
      assert.ok(sources.has(name), `${name} is in the notices`);
    }
    const page = readFileSync(join(webDist, "notices/core-libraries.html"), "utf8");
    for (const library of listed) assert.ok(page.includes(`<h3>${library.name} `), `${library.name} has its notice`);
  });
});

// The application as a Linux system installs it, and the icon its windows
// carry: `cmake --install` puts the executable, a valid desktop entry, the
// icon in every size the icon theme looks for and the licence text in
// place, and a running window offers the icon in the sizes the executable
// holds.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { buildDir } from "./support/paths.mjs";

const APP_ID = "org.orvelle.Orvelle";
const THEME_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
const WINDOW_SIZES = [16, 24, 32, 48, 64, 128];

// Width and height from a PNG file's header chunk.
function pngSize(path) {
  const bytes = readFileSync(path);
  assert.equal(bytes.subarray(1, 4).toString("latin1"), "PNG", `${path} is no PNG`);
  return [bytes.readUInt32BE(16), bytes.readUInt32BE(20)];
}

describe("the installed application files", () => {
  const prefix = mkdtempSync(join(tmpdir(), "orvelle-install-"));
  after(() => rmSync(prefix, { recursive: true, force: true }));

  it("installs the executable, a valid desktop entry naming them, the icon in every size and the licence", () => {
    execFileSync("cmake", ["--install", buildDir, "--prefix", prefix], { stdio: "pipe" });
    assert.ok(existsSync(join(prefix, "bin/orvelle")));

    const entry = join(prefix, `share/applications/${APP_ID}.desktop`);
    const text = readFileSync(entry, "utf8");
    assert.match(text, /^Exec=orvelle %f$/m);
    assert.match(text, new RegExp(`^Icon=${APP_ID.replaceAll(".", "\\.")}$`, "m"));
    const validator = spawnSync("desktop-file-validate", [entry], { encoding: "utf8" });
    if (validator.error?.code !== "ENOENT") {
      assert.equal(validator.status, 0, validator.stdout + validator.stderr);
      assert.equal(validator.stdout.trim(), "", "the validator has remarks");
    }

    for (const size of THEME_SIZES) {
      assert.deepEqual(pngSize(join(prefix, `share/icons/hicolor/${size}x${size}/apps/${APP_ID}.png`)), [size, size]);
    }
    assert.match(readFileSync(join(prefix, `share/icons/hicolor/scalable/apps/${APP_ID}.svg`), "utf8"), /<svg /);
    assert.match(readFileSync(join(prefix, "share/doc/orvelle/LICENSE.txt"), "utf8"), /Copyright/);
  });
});

describe("the icon of the application's windows", () => {
  let app;
  after(async () => {
    await app?.stop();
  });

  it("offers the window manager the icon in every size the executable holds", async () => {
    app = await startApp();
    await switchToPage(app.browser, "/pages/welcome/index.html");
    let sizes = [];
    await pollUntil(
      () => {
        const found = spawnSync("xdotool", ["search", "--onlyvisible", "--class", "orvelle"], { encoding: "utf8" });
        for (const id of found.stdout.split("\n").filter(Boolean)) {
          const icon = spawnSync("xprop", ["-id", id, "_NET_WM_ICON"], { encoding: "utf8" }).stdout;
          sizes = [...icon.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => [Number(m[1]), Number(m[2])]);
          if (sizes.length > 0) return true;
        }
        return false;
      },
      "no window of the application carries an icon",
      15000,
    );
    assert.deepEqual(sizes, WINDOW_SIZES.map((size) => [size, size]));
  });
});

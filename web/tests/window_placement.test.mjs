// Windows a show remembers from another screen open on this one: a script
// window stored far off to the right and larger than the screen, and a
// widgets window stored far off to the left, both open wholly on the
// 1600×900 virtual screen (screenshot kept in build/test-output).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { showWithoutOscServer } from "./support/show_files.mjs";

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const SCREEN = { width: 1600, height: 900 };

// The X windows whose title matches, with their geometry on the root window.
function windowsNamed(pattern) {
  let ids = [];
  try {
    ids = execFileSync("xdotool", ["search", "--onlyvisible", "--name", pattern]).toString().trim().split("\n");
  } catch {
    return []; // none yet
  }
  return ids.filter(Boolean).map((id) => {
    const info = execFileSync("xwininfo", ["-id", id]).toString();
    const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
    return {
      x: field("Absolute upper-left X"),
      y: field("Absolute upper-left Y"),
      width: field("Width"),
      height: field("Height"),
    };
  });
}

describe("remembered window geometry on a smaller screen", () => {
  let app;

  before(async () => {
    const folder = mkdtempSync(join(tmpdir(), "orvelle-placement-"));
    const show = join(folder, "Faraway.shw");
    const file = showWithoutOscServer(fixture);
    const users = file.showFile.userSettingsByUsername;
    for (const entry of Object.values(users)) {
      entry.viewSettings.documentWindowStates = {
        Pdf: { x: 5000, y: -4000, width: 2500, height: 1400, isOpen: true },
        Widgets: { x: -3000, y: 2000, width: 400, height: 600, isOpen: true },
      };
    }
    writeFileSync(show, JSON.stringify(file));
    app = await startAppIn(folder, [show]);
    await switchToPage(app.browser, "/pages/orvelle/index.html", 30000);
  });

  after(async () => {
    await app?.stop();
  });

  it("opens the script and widgets windows wholly on screen, the script window as large as the screen allows", async () => {
    let windows = [];
    await pollUntil(
      () => {
        windows = [...windowsNamed("^Faraway\\.shw$"), ...windowsNamed("^Faraway\\.shw - Widgets$")];
        return windows.length === 2 && windows.every((w) => w.x >= 0 && w.y >= 0);
      },
      "the windows never came on screen",
      20000,
    );
    // Let any late move or resize land before measuring.
    await new Promise((done) => setTimeout(done, 1000));
    windows = [...windowsNamed("^Faraway\\.shw$"), ...windowsNamed("^Faraway\\.shw - Widgets$")];
    for (const w of windows) {
      assert.ok(w.x >= 0 && w.y >= 0, JSON.stringify(w));
      assert.ok(w.x + w.width <= SCREEN.width && w.y + w.height <= SCREEN.height, JSON.stringify(w));
    }
    const [script, widgets] = windows;
    assert.ok(script.width >= SCREEN.width - 20 && script.height >= SCREEN.height - 20, JSON.stringify(script));
    assert.ok(widgets.width >= 400 && widgets.height >= 600, `the widgets window kept its size: ${JSON.stringify(widgets)}`);
    mkdirSync(outDir, { recursive: true });
    execFileSync("import", ["-window", "root", join(outDir, "window-placement.png")]);
  });
});

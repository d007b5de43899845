// A page under a native dialog or menu is whole again once it closes: the
// page is captured, a dialog or menu (a window of its own) covers part of it
// and goes away, and the covered area must show the page as before, never
// what the dialog or menu left there. Without a compositing manager (as under
// Xvfb) that repaint is the window's own work. The page is one flat colour:
// text may differ by its anti-aliasing between two drawings of the same page.
// The screenshots after each close are kept in build/test-output.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, startCall } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";

const screenshot = (path) => execFileSync("import", ["-window", "root", path]);
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The geometry of the first visible X window whose title matches.
function windowNamed(pattern) {
  const found = spawnSync("xdotool", ["search", "--onlyvisible", "--name", pattern], { encoding: "utf8" });
  const id = found.stdout.split("\n").find(Boolean);
  if (!id) return undefined;
  const info = execFileSync("xwininfo", ["-id", id]).toString();
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field("Absolute upper-left X"), y: field("Absolute upper-left Y"), width: field("Width"), height: field("Height") };
}

// How many pixels of `area` differ between two screenshots.
function differingPixels(first, second, area) {
  const crop = `${area.width}x${area.height}+${area.x}+${area.y}`;
  const result = spawnSync("compare", ["-metric", "AE", `${first}[${crop}]`, `${second}[${crop}]`, "null:"], {
    encoding: "utf8",
  });
  assert.notEqual(result.status, 2, result.stderr);
  return Number.parseFloat(result.stderr);
}

describe("a page under a dialog or menu that closed", () => {
  let app;
  let browser;
  let folder;
  let title;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-repaint-"));
    mkdirSync(outDir, { recursive: true });
    app = await startAppIn(folder);
    browser = app.browser;
    await switchToPage(browser, "/pages/welcome/index.html");
    await call(browser, "open_acknowledgements_window_command");
    await switchToPage(browser, "/pages/acknowledgements/index.html");
    title = (await call(browser, "platform:window.title", { label: "Acknowledgements" })).body;
    await browser.execute(() => {
      const flat = document.createElement("div");
      flat.style.cssText = "position: fixed; inset: 0; z-index: 2147483647; background: #2e5e8c";
      document.body.append(flat);
    });
  });
  after(async () => {
    await app?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  // The page above the driver's blank window, captured once it stands still.
  async function captureStillPage(path) {
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`, "windowraise"]);
    const window = windowNamed(`^${title}$`);
    const previous = join(folder, "previous.png");
    screenshot(previous);
    await pollUntil(
      async () => {
        await pause(500);
        screenshot(path);
        const still = differingPixels(previous, path, window) === 0;
        if (!still) screenshot(previous);
        return still;
      },
      "the page never stood still",
      15000,
    );
  }

  // Each covers a part of the page none before it covered.
  const coverings = [
    {
      name: "a native message dialog",
      file: "dialog-repaint-native.png",
      open: () =>
        startCall(browser, "message", "platform:dialog.message", {
          title: "Repaint Check",
          message: "A message long enough to make the dialog cover a good part of the page below it.",
        }),
      area: () => windowNamed("^Repaint Check$"),
      close: () => call(browser, "platform:automation.answer_dialog", { response: "ok" }),
    },
    {
      name: "a menu of the window's bar",
      file: "dialog-repaint-menu.png",
      open: () => call(browser, "platform:automation.open_menu", { label: "Acknowledgements", title: "File" }),
      // An open menu is a window of its own, with the program's name.
      area: () => windowNamed("^orvelle$"),
      close: () => execFileSync("xdotool", ["key", "Escape"]),
    },
  ];
  for (const covering of coverings) {
    it(`shows the page whole after ${covering.name}`, async () => {
      const still = join(folder, `before-${covering.file}`);
      await captureStillPage(still);
      await covering.open();
      let area;
      await pollUntil(() => (area = covering.area()) !== undefined, `${covering.name} never showed`, 10000);
      await pause(1000);
      const covered = join(folder, `covered-${covering.file}`);
      screenshot(covered);
      assert.ok(differingPixels(still, covered, area) > 0, `${covering.name} covered nothing of the page`);
      await covering.close();
      await pause(1500);
      const afterwards = join(outDir, covering.file);
      screenshot(afterwards);
      const stale = differingPixels(still, afterwards, area);
      assert.equal(stale, 0, `${stale} pixels of the area ${covering.name} covered were stale: ${afterwards}`);
    });
  }
});

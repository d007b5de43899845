// A page under a dialog is whole again once the dialog closes: a still page
// (the acknowledgements) is captured, a dialog covers part of it and is answered, and
// the covered area must show the page as before, never what the dialog left
// there. The screenshots after each dialog are kept in
// build/test-output.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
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

describe("a page under a dialog that closed", () => {
  let app;
  let browser;
  let folder;
  let title;
  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-repaint-"));
    mkdirSync(outDir, { recursive: true });
    app = await startApp({ env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
    browser = app.browser;
    await switchToPage(browser, "/pages/welcome/index.html");
    await call(browser, "open_acknowledgements_window_command");
    await switchToPage(browser, "/pages/acknowledgements/index.html");
    title = (await call(browser, "platform:window.title", { label: "Acknowledgements" })).body;
    // Above the driver's blank window.
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`, "windowraise"]);
    await pause(2000);
  });
  after(async () => {
    await app?.stop();
  });

  const dialogs = [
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
      name: "the page's own confirmation",
      file: "dialog-repaint-confirm.png",
      open: () => browser.execute(() => void setTimeout(() => confirm("Repaint check: is the page whole?"), 0)),
      // Drawn by the web view in the middle of the page, which keeps no other change there.
      area: () => {
        const window = windowNamed(`^${title}$`);
        const [width, height] = [Math.round(window.width / 2), Math.round(window.height / 3)];
        return { x: window.x + Math.round(width / 2), y: window.y + height, width, height };
      },
      close: () => browser.acceptAlert(),
    },
  ];
  for (const dialog of dialogs) {
    it(`shows the page whole after ${dialog.name}`, async () => {
      await dialog.open();
      let area;
      await pollUntil(() => (area = dialog.area()) !== undefined, "the dialog never showed", 10000);
      await pause(1000);
      await dialog.close();
      await pause(1500);
      const afterwards = join(outDir, dialog.file);
      screenshot(afterwards);
      // The page drawn anew from scratch: what the window must already show.
      await browser.execute(() => {
        document.body.style.opacity = "0.99";
        requestAnimationFrame(() => requestAnimationFrame(() => (document.body.style.opacity = "")));
      });
      await pause(1500);
      const redrawn = join(folder, `redrawn-${dialog.file}`);
      screenshot(redrawn);
      const changed = differingPixels(afterwards, redrawn, area);
      assert.equal(changed, 0, `${changed} pixels of the area the dialog covered were stale: ${afterwards}`);
    });
  }
});

// Native dialogs belong to the window they concern, with and without a
// window manager: two shows opened together each ask "Start the OSC
// Server?" over their own script window (attached to it, centred on it,
// above it), and a message dialog a page asks for stands over that page's
// window, not in a corner of the screen. Screenshots in build/test-output.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startApp, switchToWindowWhere } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, startCall } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";
import { desktops, windowManagerPerSuite } from "./support/window_manager.mjs";

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const OSC_QUESTION = "Start the OSC Server?";
// How far a centred dialog may stand from its window's centre.
const CENTRED = 24;

// The fixture's show (its OSC server saved on, beyond this computer) with
// only its script window, at `place`.
function showWithScriptWindowAt(place) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  for (const user of Object.values(file.showFile.userSettingsByUsername))
    user.viewSettings.documentWindowStates = { Pdf: { ...place, isOpen: true } };
  return JSON.stringify(file);
}

const x11 = (tool, ...args) => execFileSync(tool, args.map(String), { stdio: "pipe" }).toString();

function geometryOf(xid) {
  const info = x11("xwininfo", "-id", xid);
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  const [x, y, width, height] = ["Absolute upper-left X", "Absolute upper-left Y", "Width", "Height"].map(field);
  return { x, y, width, height, centre: { x: x + width / 2, y: y + height / 2 } };
}

const transientFor = (xid) => Number(/window id # (0x[0-9a-f]+)/.exec(x11("xprop", "-id", xid, "WM_TRANSIENT_FOR"))?.[1]);

function shownWindows(title) {
  try {
    return x11("xdotool", "search", "--onlyvisible", "--name", title).trim().split("\n").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

// The top-level windows from the bottom of the stack to its top: the window
// manager's list, or the root window's children where there is none. A
// client window stands where its top-level ancestor stands.
function stackingOrder(managed) {
  if (managed) {
    const list = x11("xprop", "-root", "_NET_CLIENT_LIST_STACKING");
    return [...list.matchAll(/0x[0-9a-f]+/g)].map((m) => Number(m[0]));
  }
  // xwininfo lists the root's children from the top of the stack down.
  return [...x11("xwininfo", "-root", "-children").matchAll(/^\s+(0x[0-9a-f]+)/gm)].map((m) => Number(m[1])).reverse();
}

for (const desktop of desktops) {
  describe(`dialogs over their own windows ${desktop.name}`, () => {
    windowManagerPerSuite(desktop.manager);
    let app;
    const places = [
      { x: 40, y: 60, width: 700, height: 500 },
      { x: 820, y: 300, width: 700, height: 500 },
    ];

    before(async () => {
      const folder = mkdtempSync(join(tmpdir(), "orvelle-dialog-parents-"));
      const shows = places.map((place, i) => {
        const path = join(folder, `Show ${i + 1}.shw`);
        writeFileSync(path, showWithScriptWindowAt(place));
        return path;
      });
      app = await startApp({
        args: shows,
        env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") },
      });
      await switchToWindowWhere(app.browser, (url) => url.includes("/pages/orvelle/"), "a script page", 30000);
    });

    after(async () => {
      await app?.stop();
    });

    const dialogs = async () => (await call(app.browser, "platform:automation.dialogs")).body;
    const xidOf = async (label) => (await call(app.browser, "platform:automation.window_parts", { label })).body.xid;
    const shot = (name) => {
      mkdirSync(outDir, { recursive: true });
      x11("import", "-window", "root", join(outDir, `${name}-${desktop.manager ?? "bare"}.png`));
    };

    it("asks each show's question over its own script window: attached to it, centred on it, above it", async () => {
      await pollUntil(async () => (await dialogs()).filter((d) => d.title === OSC_QUESTION).length === 2, "the two questions were not both asked");
      const parents = (await dialogs()).map((d) => d.parent).sort();
      assert.deepEqual(parents, ["Document:1-Pdf", "Document:2-Pdf"]);
      await pollUntil(() => shownWindows(`^${OSC_QUESTION.replace("?", "\\?")}$`).length === 2, "the questions are not both on screen");
      // Let a window manager's placement settle.
      await new Promise((done) => setTimeout(done, 1000));
      shot("dialog-parents-osc");
      const stack = stackingOrder(desktop.manager);
      for (const dialog of shownWindows(`^${OSC_QUESTION.replace("?", "\\?")}$`)) {
        const parent = transientFor(dialog);
        assert.ok([await xidOf("Document:1-Pdf"), await xidOf("Document:2-Pdf")].includes(parent), `dialog ${dialog} is attached to ${parent}`);
        const [mine, theirs] = [geometryOf(dialog), geometryOf(parent)];
        assert.ok(
          Math.abs(mine.centre.x - theirs.centre.x) <= CENTRED && Math.abs(mine.centre.y - theirs.centre.y) <= CENTRED,
          `not centred on its window: ${JSON.stringify({ mine, theirs })}`,
        );
        if (stack.includes(dialog) && stack.includes(parent))
          assert.ok(stack.indexOf(dialog) > stack.indexOf(parent), "the dialog is under its window");
      }
      for (let i = 0; i < 2; i++) await call(app.browser, "platform:automation.answer_dialog", { response: "cancel" });
      await pollUntil(async () => (await dialogs()).length === 0, "the questions stayed open");
    });

    it("shows a message dialog that a page asks for over the page's window, not in a corner of the screen", async () => {
      await switchToWindowWhere(app.browser, (url) => url.includes("/pages/orvelle/"), "a script page");
      await startCall(app.browser, "report", "report_error", { message: "Cue 12 has no page." });
      await pollUntil(async () => (await dialogs()).length === 1, "no dialog");
      // Asked from whichever script page the driver is in: the dialog is that window's.
      const [report] = await dialogs();
      assert.match(report.parent, /^Document:[12]-Pdf$/);
      await pollUntil(() => shownWindows("^Unexpected error$").length === 1, "the report is not on screen");
      await new Promise((done) => setTimeout(done, 500));
      const [dialog] = shownWindows("^Unexpected error$");
      const window = await xidOf(report.parent);
      const [mine, theirs] = [geometryOf(dialog), geometryOf(window)];
      assert.equal(transientFor(dialog), window);
      assert.ok(
        Math.abs(mine.centre.x - theirs.centre.x) <= CENTRED && Math.abs(mine.centre.y - theirs.centre.y) <= CENTRED,
        `not centred on its window: ${JSON.stringify({ mine, theirs })}`,
      );
      shot("dialog-parents-report");
      await call(app.browser, "platform:automation.answer_dialog", { response: "ok" });
    });
  });
}

// The exports in the real application: the CSV table and the annotated
// script PDF, each from its dialog through the platform's save dialog to a
// file that the reading tools accept. Keeps screenshots of both dialogs in
// the light and dark themes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { screenshotsInBothThemes } from "./support/screenshots.mjs";

describe("the exports in the application", () => {
  let app;
  let folder;
  const browser = () => app.browser;
  const emit = (event) => call(browser(), "platform:event.emit_to", { target: WINDOW, event, payload: null });
  const dialogs = async () => (await call(browser(), "platform:automation.dialogs")).body;
  const modalShown = (name) => browser().execute((n) => document.querySelector(`[data-modal="${n}"]`) !== null, name);
  const clickButton = (text) =>
    browser().execute((t) => {
      const button = [...document.querySelectorAll(".fullscreen-modal button")].find((b) => b.textContent === t);
      const offered = button !== undefined && !button.disabled;
      if (offered) button.click();
      return offered;
    }, text);

  // Answers the platform's save dialog with `path` once it is open.
  async function saveAs(path) {
    await pollUntil(async () => (await dialogs()).length > 0, "the save dialog never opened", 15000);
    const open = await dialogs();
    assert.equal(open.at(-1).kind, "save", `not a save dialog: ${JSON.stringify(open)}`);
    assert.equal((await call(browser(), "platform:automation.answer_dialog", { response: "accept", path })).status, 200);
    await pollUntil(() => existsSync(path), `nothing was written to ${path}`, 30000).catch(async (error) => {
      const shown = await browser().execute(() => [...document.querySelectorAll(".page-message")].map((e) => e.textContent));
      throw new Error(`${error.message}; the page shows ${JSON.stringify(shown)}, dialogs ${JSON.stringify(await dialogs())}`);
    });
  }

  // Every category shown; no question about the OSC server at opening: the only dialogs are the exports' own.
  before(async () => {
    const file = await fixtureShow({ view: { cueCategoryVisibility: {} }, oscServer: false });
    ({ app, folder } = await openShowInApp(file, { prefix: "exports" }));
  });

  after(async () => {
    await app?.stop();
  });

  it("exports the cue table as CSV where the user saves it, and the document keeps its name", async () => {
    assert.equal((await emit("ExportTable")).status, 200);
    await pollUntil(() => modalShown("exportTable"), "the CSV dialog never opened", 10000);
    // The user's choices go into the show's per-user settings as they are made.
    assert.ok(await clickButton("Standard Table / Excel"));
    assert.ok(await clickButton("All Cues Visible"));
    await pollUntil(() => browser().execute(() => document.querySelectorAll(".fullscreen-modal input[type=checkbox]").length === 5), "no column choices");
    // Every column, ticked in an order of the user's own.
    await browser().execute(() => {
      for (const box of [...document.querySelectorAll(".fullscreen-modal input[type=checkbox]")].reverse()) if (!box.checked) box.click();
    });
    await pollUntil(
      () => browser().execute(() => [...document.querySelectorAll(".fullscreen-modal input[type=checkbox]")].every((box) => box.checked)),
      "the columns were not all ticked",
    );
    await screenshotsInBothThemes(browser(), "export-csv-dialog");
    assert.ok(await clickButton("Export as CSV"), "Export as CSV was not offered");
    const target = join(folder, "cues.csv");
    await saveAs(target);
    const lines = readFileSync(target, "utf8").split("\n");
    assert.equal(lines[0], "Cue Number,Category,Notes,Description,Page Number");
    assert.ok(lines.length >= 3 && lines.at(-1) === "", `unexpected table: ${JSON.stringify(lines)}`);
    await pollUntil(
      () => browser().execute((p) => document.querySelector(".page-message")?.textContent === `Saved file to ${p}`, target),
      "the page never told where it saved",
      10000,
    );
    await browser().keys("Escape");
    await pollUntil(async () => !(await modalShown("exportTable")), "the CSV dialog stayed open", 5000);
  });

  it("exports the annotated script with a title page that still names the show", async () => {
    assert.equal((await emit("ExportPdf")).status, 200);
    await pollUntil(() => modalShown("printSettings"), "the PDF dialog never opened", 10000);
    await (await browser().$(".fullscreen-modal select")).selectByAttribute("value", "seperatePageEven");
    await pollUntil(
      () => browser().execute(() => document.querySelector("[data-testid='export-preview-pages'] canvas") !== null),
      "the preview never drew a page",
      20000,
    );
    await screenshotsInBothThemes(browser(), "export-pdf-dialog");
    await pollUntil(() => clickButton("Export"), "Export was never offered", 20000);
    const target = join(folder, "Storm.pdf");
    await saveAs(target);
    await pollUntil(() => readFileSync(target).length > 1000 && !existsSync(`${target}.tmp`), "the PDF was never complete", 10000);
    assert.match(execFileSync("qpdf", ["--check", target], { encoding: "utf8" }), /No syntax or stream encoding errors/);
    const pages = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [target], { encoding: "utf8" }))[1]);
    assert.equal(pages, 2 * 5 + 1);
    const title = execFileSync("pdftotext", ["-f", "1", "-l", "1", target, "-"], { encoding: "utf8" });
    assert.match(title, /Storm/);
    assert.match(title, /Cues Generated by Orvelle/);
    assert.match(execFileSync("pdftotext", [target, "-"], { encoding: "utf8" }), /LX-1/);
    await pollUntil(async () => !(await modalShown("printSettings")), "the PDF dialog stayed open", 5000);
  });
});

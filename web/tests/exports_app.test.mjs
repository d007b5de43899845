// The exports in the real application: the CSV table and the annotated
// script PDF, each from its dialog through the platform's save dialog to a
// file that the reading tools accept. Keeps screenshots of both dialogs in
// the light and dark themes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const SCRIPT_PAGE = "/pages/orvelle/index.html";
const WINDOW = "Document:1-Pdf";

// The fixture show on the generated five-page script, every category shown.
async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = (await textScriptPdf()).toString("base64");
  // No question about the OSC server at opening: the only dialogs are the exports' own.
  file.backendData.networking.osc_server_state = "Disabled";
  const users = file.showFile.userSettingsByUsername;
  users[file.showFile.defaultUsername] = structuredClone(users.__default__);
  for (const entry of Object.values(users)) {
    entry.viewSettings.showViewMode = "editMode";
    entry.viewSettings.currentWindow = "pdf";
    entry.viewSettings.cueCategoryVisibility = {};
  }
  writeFileSync(path, JSON.stringify(file));
}

describe("the exports in the application", () => {
  let app;
  let folder;
  let show;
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

  async function screenshots(name) {
    mkdirSync(outDir, { recursive: true });
    for (const theme of ["light", "dark"]) {
      assert.equal((await call(browser(), "set_theme_value", { systemTheme: theme })).status, 200);
      await pollUntil(() => browser().execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme`);
      await new Promise((done) => setTimeout(done, 800));
      writeFileSync(join(outDir, `${name}-${theme}.png`), Buffer.from(await browser().takeScreenshot(), "base64"));
    }
    await call(browser(), "set_theme_value", { systemTheme: "light" });
  }

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-exports-"));
    show = join(folder, "Storm.shw");
    await writeShow(show);
    app = await startApp({
      args: [show],
      env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") },
    });
    await switchToPage(browser(), SCRIPT_PAGE, 30000);
    await browser().waitUntil(
      () => browser().execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
      { timeout: 30000, timeoutMsg: "the script never showed its PDF" },
    );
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
    await screenshots("export-csv-dialog");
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
    await screenshots("export-pdf-dialog");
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

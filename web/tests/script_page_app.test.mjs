// The script window in the real application: a show opens to its script
// with the PDF drawn and its cues beside the pages, an edit marks the window
// edited, and saving writes a file that reads back with the edit. Keeps
// screenshots of edit mode in the light and dark themes.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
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
const FIRST_CUE = "0190a1b2-0000-7000-8000-000000000001";
const SECOND_CUE = "0190a1b2-0000-7000-8000-000000000002";

// The fixture show on the generated five-page script, opened in edit mode on the script by its default user.
async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = (await textScriptPdf()).toString("base64");
  const users = file.showFile.userSettingsByUsername;
  users[file.showFile.defaultUsername] = structuredClone(users.__default__);
  for (const entry of Object.values(users)) {
    entry.viewSettings.showViewMode = "editMode";
    entry.viewSettings.currentWindow = "pdf"; // the fixture was saved showing its table
    entry.viewSettings.zoomLevel = 0.75;
    entry.viewSettings.cueCategoryVisibility = {};
  }
  writeFileSync(path, JSON.stringify(file));
}

describe("the script window in the application", () => {
  let app;
  let show;
  const browser = () => app.browser;
  const title = async () => (await call(browser(), "platform:window.title", { label: WINDOW })).body;

  before(async () => {
    const folder = mkdtempSync(join(tmpdir(), "orvelle-script-"));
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

  it("draws the script PDF: the first page holds ink", async () => {
    await pollUntil(
      () =>
        browser().execute(() => {
          const canvas = document.querySelector(".pdfViewer .page[data-page-number='1'] canvas");
          if (!canvas || canvas.width === 0) return false;
          const { data } = canvas.getContext("2d").getImageData(0, 0, canvas.width, canvas.height);
          let ink = 0;
          for (let i = 0; i < data.length; i += 4) if (data[i] < 128 && data[i + 3] > 0) ink++;
          return ink > 500;
        }),
      "the first page stayed blank",
    );
  });

  it("draws the show's cues beside the pages, with their arrows", async () => {
    const labels = () => browser().execute(() => [...document.querySelectorAll(".cue-slot .cue-label")].map((e) => e.textContent));
    await pollUntil(async () => (await labels()).length >= 2, "the cues were never drawn", 10000);
    assert.deepEqual((await labels()).sort(), ["LX-1", "SX-1.5"]);
    await pollUntil(async () => (await browser().execute(() => document.querySelectorAll(".arrow-layer path").length)) === 2, "the arrows were never drawn", 10000);
  });

  it("keeps screenshots of edit mode in the light and dark themes", async () => {
    mkdirSync(outDir, { recursive: true });
    // With one cue open in place.
    await browser().execute((id) => document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-label`)?.click(), SECOND_CUE);
    await pollUntil(() => browser().execute(() => document.querySelector(".cue-editor") !== null), "the editor never opened", 5000);
    for (const theme of ["light", "dark"]) {
      assert.equal((await call(browser(), "set_theme_value", { systemTheme: theme })).status, 200);
      await pollUntil(() => browser().execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme`);
      await new Promise((done) => setTimeout(done, 800));
      writeFileSync(join(outDir, `script-edit-${theme}.png`), Buffer.from(await browser().takeScreenshot(), "base64"));
    }
    await call(browser(), "set_theme_value", { systemTheme: "light" });
    await browser().keys("Escape");
    await pollUntil(() => browser().execute(() => document.querySelector(".cue-editor") === null), "the editor stayed open", 5000);
  });

  it("an edit marks the window edited, and Save writes a file that reads back with it", async () => {
    assert.equal(await title(), "Storm.shw");
    await browser().execute((id) => {
      document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-notes`)?.click();
    }, FIRST_CUE);
    // The editor opens with its notes focused and selected.
    await pollUntil(() => browser().execute(() => document.activeElement?.classList.contains("cue-editor-notes") === true), "the notes never took the focus", 5000);
    await browser().keys("Snap to black");
    await pollUntil(async () => (await title()) === "Storm.shw - edited", "the title never said edited", 10000);

    assert.equal((await call(browser(), "platform:event.emit_to", { target: WINDOW, event: "SaveShowFile", payload: null })).status, 200);
    const notesInFile = () => JSON.parse(readFileSync(show, "utf8")).showFile.cues.find((cue) => cue.id === FIRST_CUE)?.cueNotes;
    await pollUntil(() => notesInFile() === "Snap to black", "the saved file never held the edit", 15000).catch(async (error) => {
      const shown = await browser().execute(() => [...document.querySelectorAll(".page-message, .failure-popup")].map((e) => e.textContent));
      throw new Error(`${error.message}: the file says ${JSON.stringify(notesInFile())}, the page shows ${JSON.stringify(shown)}`);
    });
    await pollUntil(async () => (await title()) === "Storm.shw", "the title never came back", 10000);
    const saved = JSON.parse(readFileSync(show, "utf8"));
    assert.ok(Buffer.from(saved.pdf, "base64").subarray(0, 5).toString() === "%PDF-", "the saved file lost its PDF");
    assert.equal(await browser().execute(() => document.querySelector(".page-message")?.textContent ?? ""), `Saved file to ${show}`);
  });
});

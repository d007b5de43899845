// Keys while a full-screen dialog is open, on the script page in headless
// Chromium with the stand-in core: every dialog of the modal slot keeps the
// page's own keys (edit shortcuts, Find, the mode switch, performance mode's
// GO and selection keys) from the page, whether the focus is in the dialog or
// was left on the page behind it; the dialog's own keys still work and
// Escape closes it. The same keys act on the page once no dialog is open.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, LX, scriptShow } from "./support/script_show.mjs";

// The dialogs, each with the event that opens it and its payload.
const MODALS = [
  ["settings", "OpenPreferences", null],
  ["merge", "MergeShowFile", null],
  ["exportTable", "ExportTable", null],
  ["printSettings", "ExportPdf", null],
  ["aboutShowFile", "OpenAboutShowFile", null],
  ["renumberCuesInCategory", "OpenRenumberCuesInCategory", LX],
];

// Where the keys come from: the dialog (it takes the focus as it opens), or
// the page behind it.
const FOCUS = {
  dialog: async () => undefined,
  page: (page) => page.evaluate(() => document.activeElement instanceof HTMLElement && document.activeElement.blur()),
};

// What the page holds that a page key would change.
function pageState(core, page) {
  const show = core.show();
  const user = show.userSettingsByUsername[show.root.defaultUsername];
  const session = core.session();
  return Promise.all([
    page.locator(".find-box").count(),
    Promise.resolve({
      cues: show.cues.map((cue) => cue.id).sort(),
      mode: user.viewSettings.showViewMode,
      edit: Object.values(session.selectedCuesEditByUsername ?? {}).flat(),
      performance: Object.values(session.selectedCuesPerformanceByUsername ?? {}).flat(),
      standby: session.cueStandbyStates ?? {},
    }),
  ]).then(([findBoxes, state]) => ({ ...state, findBoxes }));
}

describe("keys while a full-screen dialog is open", () => {
  const suite = pagesPerSuite({});
  let pdf;
  const open = async (mode) => {
    pdf ??= new Uint8Array(await textScriptPdf());
    return openScriptPage(suite, { show: scriptShow({ zoom: 0.75, mode }), pdf });
  };
  const modal = (page) => page.evaluate(() => document.querySelector(".fullscreen-modal")?.dataset.modal ?? null);

  // Opens each dialog, presses `keys` from each focus, checks the page kept its state, and closes the dialog with Escape.
  async function pressInEveryDialog({ page, bus, core }, keys) {
    for (const [name, event, payload] of MODALS) {
      for (const [focus, place] of Object.entries(FOCUS)) {
        await bus.send(event, payload, SCRIPT_WINDOW);
        await pollUntil(async () => (await modal(page)) === name, `${name} never opened`, 10000);
        await place(page);
        const before = await pageState(core, page);
        for (const key of keys) {
          await page.keyboard.press(key);
          // A key from the page behind brings the focus back to the dialog; the next one comes from the page again.
          const inDialog = await page.evaluate(() => document.querySelector(".fullscreen-modal")?.contains(document.activeElement) === true);
          assert.ok(inDialog, `${key} from the ${focus} left the focus outside ${name}`);
          await place(page);
        }
        // Long enough for a key that got through to reach the core.
        await page.waitForTimeout(250);
        assert.deepEqual(await pageState(core, page), before, `${keys.join(", ")} from the ${focus} reached the page behind ${name}`);
        assert.equal(await modal(page), name, `${keys.join(", ")} from the ${focus} closed ${name}`);
        await page.keyboard.press("Escape");
        await pollUntil(async () => (await modal(page)) === null, `Escape from the ${focus} did not close ${name}`, 5000);
        assert.deepEqual(await pageState(core, page), before, `Escape from the ${focus} reached the page behind ${name}`);
      }
    }
  }

  it("edit mode: Delete, the selection keys, Control+F and Control+Enter stay in every dialog, then act on the page", async () => {
    const opened = await open("editMode");
    const { page, core } = opened;
    const edit = () => Object.values(core.session().selectedCuesEditByUsername ?? {}).flat();
    await page.keyboard.press("Shift+ArrowDown");
    await pollUntil(() => edit().length === 1, "Shift+ArrowDown never selected a cue in edit mode");
    const [chosen] = edit();

    await pressInEveryDialog(opened, ["Delete", "Backspace", "Shift+ArrowDown", "Shift+ArrowUp", "Control+f", "Control+Enter"]);

    // Without a dialog the same keys act.
    await page.keyboard.press("Delete");
    await pollUntil(() => !core.show().cues.some((cue) => cue.id === chosen), "Delete did not act without a dialog");
    await page.keyboard.press("Control+f");
    await page.locator(".find-box").waitFor({ timeout: 5000 });
  });

  it("performance mode: Space, Shift+Space, b and the arrows stay in every dialog, then act on the page", async () => {
    const opened = await open("performanceMode");
    const { page, core } = opened;
    await pressInEveryDialog(opened, ["Space", "Shift+Space", "b", "ArrowDown", "ArrowLeft"]);

    await page.keyboard.press("Space");
    await pollUntil(() => core.session().cueStandbyStates?.[CUE_IDS.lx1] === "complete", "Space did not GO without a dialog");
  });

  it("Import PDF asks before it stops: Escape while it works opens its question, Escape again keeps it working", async () => {
    pdf ??= new Uint8Array(await textScriptPdf());
    let letGo;
    const optimized = new Promise((done) => (letGo = done));
    const { page, bus } = await openScriptPage(suite, {
      show: scriptShow({ zoom: 0.75 }),
      pdf,
      commands: {
        load_pdf_import_file: ({ path }) => ({ jobId: "pdf-import-1", fileName: "Revised.pdf", filePath: path }),
        scan_pdf_text_content: () => ({ pageCount: 5, pagesWithText: 5, totalWords: 900, isScanned: false }),
        // The import works until the test lets it go on.
        optimize_pdf_for_import: () => optimized,
      },
    });
    try {
      await bus.send("OpenPdfImport", { path: "/scripts/Revised.pdf" }, SCRIPT_WINDOW);
      const confirm = page.locator(".fullscreen-modal").getByRole("button", { name: "Confirm Import" });
      await pollUntil(() => confirm.isEnabled(), "the import never offered Confirm Import", 10000);
      await confirm.click();
      await page.locator(".fullscreen-modal").getByRole("button", { name: "Cancel Import" }).waitFor({ timeout: 5000 });
      const question = page.getByRole("alertdialog", { name: "Cancel import?" });
      await page.keyboard.press("Escape");
      await question.waitFor({ timeout: 5000 });
      assert.equal(await modal(page), "pdfImport");
      await page.keyboard.press("Escape");
      await question.waitFor({ state: "detached", timeout: 5000 });
      assert.equal(await modal(page), "pdfImport", "Escape with the question open closed the dialog");
    } finally {
      letGo(null);
    }
  });

  it("a dialog's own keys still work: typing in its field", async () => {
    const { page, bus } = await open("editMode");
    await bus.send("OpenRenumberCuesInCategory", LX, SCRIPT_WINDOW);
    const start = page.locator(".fullscreen-modal").getByLabel("Starting Number");
    await start.click();
    await page.keyboard.press("Control+a");
    await page.keyboard.type("12.5");
    assert.equal(await start.inputValue(), "12.5");
    await page.keyboard.press("Escape");
    await pollUntil(async () => (await modal(page)) === null, "Escape did not close the renumber dialog");
  });
});

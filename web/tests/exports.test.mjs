// The export dialogs in headless Chromium with a stand-in core: the CSV
// table's choices, the ETC Eos checks that hold the export back, the text
// handed to "save_string", the document keeping its name after an exported
// table is saved; the PDF options shown per choice and the composed PDF
// handed to "save_pdf_file".
import assert from "node:assert/strict";
import { describe, it } from "node:test";
import { PDFDocument } from "pdf-lib";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { scriptShow } from "./support/script_show.mjs";

describe("the export dialogs", () => {
  const suite = pagesPerSuite({});
  const calls = { saveDialog: [], saveString: [], savePdf: [] };
  const open = async () =>
    openScriptPage(suite, {
      show: scriptShow({ zoom: 0.75 }),
      pdf: new Uint8Array(await textScriptPdf()),
      commands: {
        "platform:dialog.save": (args) => {
          calls.saveDialog.push(args);
          return "/tmp/out/Cues.csv";
        },
        save_string: (args) => void calls.saveString.push(args),
        save_pdf_file: (args) => void calls.savePdf.push(args),
      },
    });
  const dialog = (page) => page.locator(".fullscreen-modal");
  const button = (page, name) => dialog(page).getByRole("button", { name, exact: true });
  const choice = (page, name) => dialog(page).getByRole("radio", { name, exact: true });

  it("CSV: the Eos checks hold the export back, the table goes out in its fixed column order, and the show keeps its name", async () => {
    const { page, bus } = await open();
    await bus.send("ExportTable", null, SCRIPT_WINDOW);
    await dialog(page).getByText("Export Table of Cues").waitFor();

    await choice(page, "ETC Eos").click();
    await choice(page, "All Cues Visible").click();
    // Lighting 1 and Sound 1 land on one Eos cue list.
    await dialog(page).getByText('Duplicate cue number "1" found after cue "1".').waitFor();
    assert.equal(await button(page, "Export as CSV").isDisabled(), true);
    const listNumber = dialog(page).getByRole("spinbutton");
    for (const [typed, shown, message] of [
      ["0", "0", "Cue list number must be an integer from 1 to 9999."],
      ["", "", "Cue list number must be an integer from 1 to 9999."],
      ["12345", "", "Cue list number must be an integer from 1 to 9999."],
    ]) {
      await listNumber.fill(typed);
      assert.equal(await listNumber.inputValue(), shown, `typed ${typed}`);
      await dialog(page).getByText(message).waitFor();
    }

    await choice(page, "Standard Table / Excel").click();
    const boxes = dialog(page).locator("input[type=checkbox]");
    for (const box of await boxes.all()) if (await box.isChecked()) await box.uncheck();
    assert.equal(await button(page, "Export as CSV").isDisabled(), true);
    await dialog(page).getByLabel("Page Number").check();
    await dialog(page).getByLabel("Cue Number").check();
    await button(page, "Export as CSV").click();
    await pollUntil(() => calls.saveString.length === 1, "save_string was never called");
    assert.deepEqual(calls.saveString[0], {
      string: "Cue Number,Page Number\n1,1\n1,1\n2,2\n2,4\n3,5\n",
      filePath: "/tmp/out/Cues.csv",
    });
    assert.equal(calls.saveDialog.at(-1).defaultPath, "Storm.csv");

    // The core's answer: the table was saved. The page says where, and the
    // show keeps its own name for the next proposal.
    await bus.send("SaveSuccess", { filePath: "/tmp/out/Cues.csv", fileName: "Cues.csv" }, SCRIPT_WINDOW);
    await page.getByText("Saved file to /tmp/out/Cues.csv").waitFor();
    await button(page, "Export as CSV").click();
    await pollUntil(() => calls.saveString.length === 2, "the second export never ran");
    assert.equal(calls.saveDialog.at(-1).defaultPath, "Storm.csv");
  });

  it("PDF: each choice shows its options, and Export hands the composed PDF to the core and closes", async () => {
    const { page, bus } = await open();
    await bus.send("ExportPdf", null, SCRIPT_WINDOW);
    await dialog(page).getByText("PDF Export Options").waitFor();
    const select = dialog(page).locator("select");
    assert.deepEqual(await select.locator("option").allTextContents(), [
      "No Cues",
      "Page Labels Only",
      "Include Cues (Separate Page, Even)",
      "Include Cues (Separate Page, Odd)",
      "Include Cues (Landscape Pages)",
    ]);
    for (const [value, visibility, titlePage] of [
      ["none", false, false],
      ["pageLabelsOnly", true, false],
      ["seperatePageOdd", true, false],
      ["landscapePages", true, false],
      ["seperatePageEven", true, true],
    ]) {
      await select.selectOption(value);
      await pollUntil(async () => (await dialog(page).getByText("Choose Cue Visibility", { exact: true }).count()) === (visibility ? 1 : 0), `visibility choice for ${value}`);
      assert.equal(await dialog(page).getByText("Title Page", { exact: true }).count() > 0, titlePage, `title page choice for ${value}`);
    }
    await dialog(page).locator("[data-testid='export-preview-pages'] canvas").first().waitFor({ timeout: 20000 });
    await button(page, "Export").click();
    await pollUntil(() => calls.savePdf.length === 1, "save_pdf_file was never called", 20000);
    const pdf = await PDFDocument.load(new Uint8Array(calls.savePdf[0].data));
    assert.equal(pdf.getPageCount(), 2 * 5 + 1);
    await pollUntil(async () => (await dialog(page).count()) === 0, "the dialog stayed open");
  });
});

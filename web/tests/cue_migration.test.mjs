// Carrying cue positions over to a revised script PDF in the real
// application: a show whose cues sit on known words of a generated script.
// The migration command lands every cue on its word's new page and line in
// a revision with speeches inserted (its pages grow from 4 to 7); the same
// revision imported through the script window's "Import PDF" dialog moves
// the show's cues onto the new pages (screenshots of the dialog in both
// themes and of the revised script kept); a cancel in the middle of a
// migration leaves the show and its script as they were; and the revised
// show opens with its cues on the new pages.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { screenshot } from "./support/screenshots.mjs";
import { LX, scriptShow } from "./support/script_show.mjs";

const generator = fileURLToPath(new URL("../../bench/cue_migration/make_scripts.py", import.meta.url));
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const SCRIPT_PAGE = "/pages/orvelle/index.html";
const WINDOW = "Document:1-Pdf";

const cueId = (n) => `0190a1b2-0000-7000-8000-${String(n).padStart(12, "0")}`;

// The generated cues as the show's records (ids must be UUIDs) and as the
// migration takes them.
function showCues(generated) {
  return generated.map((cue, k) => ({
    id: cueId(k + 1),
    cueNumber: cue.cueNumber,
    cueCategory: LX,
    cueNotes: "",
    cueDestination: cue.pagePosition ? { pagePosition: cue.pagePosition, highlightPosition: null } : null,
    cuePosition: cue.cuePosition,
    cueDescription: "",
    cueExtensions: [],
    ignoredWarningTypes: [],
    cueDestinationShape: "none",
    cueDestinationStrikethrough: false,
  }));
}

function writeShowFile(path, cues, pdf) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  const show = scriptShow({ zoom: 0.75 });
  show.cues = cues;
  file.showFile = show;
  file.pdf = pdf.toString("base64");
  writeFileSync(path, JSON.stringify(file));
}

const inputCues = (cues) =>
  cues.map((cue) => ({
    id: cue.id,
    cueNumber: cue.cueNumber,
    cuePosition: cue.cuePosition,
    pagePosition: cue.cueDestination?.pagePosition ?? null,
    pagePosition2: null,
  }));

async function openShow(path, folder) {
  const app = await startAppIn(folder, [path]);
  try {
    await switchToPage(app.browser, SCRIPT_PAGE, 30000);
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
      { timeout: 30000, timeoutMsg: "the script never showed its PDF" },
    );
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// Waits until the cue's label is drawn on the viewer's page of that number.
async function drawnOnPage(browser, cue, page) {
  await browser.execute((id) => document.querySelector(`.cue-slot[data-cue-id="${id}"]`)?.scrollIntoView({ block: "center" }), cue.id);
  await pollUntil(
    () =>
      browser.execute(
        (id, number) => {
          const label = document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-label`)?.getBoundingClientRect();
          const sheet = document.querySelector(`.pdfViewer .page[data-page-number='${number}']`)?.getBoundingClientRect();
          if (!label || !sheet) return false;
          const middle = label.top + label.height / 2;
          return middle >= sheet.top && middle <= sheet.bottom;
        },
        cue.id,
        page,
      ),
    `cue ${cue.cueNumber} was never drawn on page ${page}`,
    15000,
  );
  await new Promise((done) => setTimeout(done, 800));
}

describe("cue positions carried over to a revised script", () => {
  let folder;
  let manifest;
  let cues;
  let original;
  let revised;
  let app;
  const browser = () => app.browser;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-migration-"));
    execFileSync("python3", [generator, folder, "--pages", "3", "--cues", "8", "--versions", "lines_inserted"]);
    manifest = JSON.parse(readFileSync(join(folder, "manifest.json"), "utf8"));
    cues = showCues(JSON.parse(readFileSync(join(folder, "cues.json"), "utf8")));
    original = readFileSync(join(folder, "original.pdf"));
    revised = readFileSync(join(folder, "lines_inserted.pdf"));
    writeShowFile(join(folder, "Tempest.shw"), cues, original);
    // A revision long enough to cancel while its text is read: the revised
    // pages 300 times over.
    execFileSync("qpdf", ["--empty", "--pages", ...Array(300).fill(join(folder, "lines_inserted.pdf")), "--", join(folder, "long.pdf")]);
    app = await openShow(join(folder, "Tempest.shw"), folder);
  });

  after(async () => {
    await app?.stop();
    if (!process.env.ORVELLE_KEEP_TEST_FILES) rmSync(folder, { recursive: true, force: true });
  });

  let report;

  it("lands every cue on its word's page and line in the revised PDF", async () => {
    const answer = await call(browser(), "migrate_cue_positions_from_pdfs", {
      oldPdfData: [...original],
      newPdfData: [...revised],
      newPdfJobId: null,
      cuesJson: JSON.stringify(inputCues(cues)),
      jobId: "migration-in-the-app",
    });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    report = JSON.parse(answer.body);
    assert.equal(report.totalCues, cues.length);
    assert.equal(report.successfullyMapped, cues.length);

    const lines = manifest.versions.lines_inserted.lines;
    const lineOf = (word) => lines.find((line) => line.words.some(([id]) => id === word));
    manifest.cues.forEach((truth, k) => {
      const line = lineOf(truth.word);
      const migrated = report.cues[k];
      const mark = truth.kind === "arrow" ? migrated.pagePosition : migrated.cuePosition;
      assert.equal(mark.page, line.page, `cue ${k + 1} on page ${mark.page}, its word on ${line.page}`);
      assert.ok(Math.abs(mark.y - (line.baseline + 3.6)) < 2, `cue ${k + 1} at y ${mark.y}, its line at ${line.baseline}`);
    });
    assert.ok(report.cues.some((cue, k) => cue.cuePosition.page !== cues[k].cuePosition.page), "no cue changed its page");
  });

  const dialogText = () => browser().execute(() => document.querySelector("[data-modal='pdfImport']")?.textContent ?? null);
  const press = (label) =>
    browser().execute((name) => {
      const button = [...document.querySelectorAll("[data-modal='pdfImport'] button")].find((b) => b.textContent.trim() === name);
      if (!button) throw new Error(`no button ${name}`);
      button.click();
    }, label);
  const rowStatus = (label) =>
    browser().execute(
      (name) => [...document.querySelectorAll(".pdf-import-row")].find((row) => row.textContent.includes(name))?.dataset.status ?? null,
      label,
    );
  const coreCues = async () => {
    const show = await call(browser(), "get_crdt_root_state_command", { docKind: "show" });
    assert.equal(show.status, 200, JSON.stringify(show.body));
    return show.body.cues;
  };
  const viewerPages = () => browser().execute(() => document.querySelectorAll(".pdfViewer .page").length);
  const setTheme = async (theme) => {
    assert.equal((await call(browser(), "set_theme_value", { systemTheme: theme })).status, 200);
    await pollUntil(
      () => browser().execute((wanted) => document.querySelector(".app-shell")?.dataset.theme === wanted, theme),
      `the page never turned ${theme}`,
    );
  };

  // "Import PDF" with a file, as the menu item and a dropped file open it;
  // resolves once both scans are known.
  async function openImport(path, name) {
    const sent = await call(browser(), "platform:event.emit_to", { target: WINDOW, event: "OpenPdfImport", payload: { path } });
    assert.equal(sent.status, 200, JSON.stringify(sent.body));
    const scansKnown = () =>
      browser().execute(() => {
        const cells = [...document.querySelectorAll(".pdf-import-compare td")].map((cell) => cell.textContent.trim());
        return cells.length === 4 && cells.every((cell) => /^\d/.test(cell));
      });
    try {
      await pollUntil(async () => (await dialogText())?.includes(name) && (await scansKnown()), "", 60000);
    } catch {
      assert.fail(`the import dialog never showed ${name} with both scans: ${await dialogText()}`);
    }
    await browser().execute(() => document.activeElement?.blur());
  }

  it("opens the dialog from the script window's Import PDF menu item, and closes it leaving the show as it was", async () => {
    const before = await coreCues();
    const chosen = await call(browser(), "platform:automation.choose_menu_item", { label: WINDOW, id: `Document:Import:${WINDOW}` });
    assert.equal(chosen.status, 200, JSON.stringify(chosen.body));
    await pollUntil(async () => (await dialogText())?.includes("Drag and drop your PDF script here"), "the menu item never opened the dialog");
    assert.match(await dialogText(), /Import PDF/);
    await press("Cancel");
    await pollUntil(async () => (await dialogText()) === null, "the dialog did not close");
    assert.deepEqual(await coreCues(), before);
  });

  it("imports the revision through the dialog: the show's cues move onto their new pages (screenshots kept)", async () => {
    await openImport(join(folder, "lines_inserted.pdf"), "lines_inserted.pdf");
    assert.match(await dialogText(), /Import PDF/);
    assert.match(await dialogText(), /Match & Migrate cue positions to match the new PDF/);
    await screenshot(browser(), "cue-migration-dialog-light.png");
    await setTheme("dark");
    await screenshot(browser(), "cue-migration-dialog-dark.png");
    await setTheme("light");

    await press("Confirm Import");
    await pollUntil(async () => (await dialogText())?.includes("Import Complete"), "the import never completed", 60000);
    const text = await dialogText();
    assert.match(text, new RegExp(`${cues.length} of ${cues.length} cue\\(s\\) were successfully mapped to the new PDF\\.`));
    assert.match(text, /All cue positions were confidently mapped\./);
    await screenshot(browser(), "cue-migration-import-complete.png");
    await press("Done");
    await pollUntil(async () => (await dialogText()) === null, "the dialog did not close");

    // The show holds the positions the migration found, and the viewer the revision.
    const moved = new Map(report.cues.map((cue) => [cue.id, cue]));
    await pollUntil(async () => {
      const now = await coreCues();
      return now.length === cues.length && now.every((cue) => cue.cuePosition.page === moved.get(cue.id).cuePosition.page);
    }, "the show never took the migrated positions", 15000);
    for (const cue of await coreCues()) {
      const expected = moved.get(cue.id);
      // A position above its page's top is brought 25 points below it (Letter pages: 792 points high).
      const y = expected.cuePosition.y > 792 ? 792 - 25 : expected.cuePosition.y;
      assert.ok(Math.abs(cue.cuePosition.y - y) < 0.01, `cue ${cue.cueNumber} at y ${cue.cuePosition.y}, not ${y}`);
      if (expected.pagePosition) assert.equal(cue.cueDestination.pagePosition.page, expected.pagePosition.page);
    }
    assert.equal(await viewerPages(), manifest.versions.lines_inserted.pages);

    const last = report.cues.reduce((a, b) => (b.cuePosition.page > a.cuePosition.page ? b : a));
    await drawnOnPage(browser(), last, last.cuePosition.page);
    await screenshot(browser(), "cue-migration-revised-script.png");
  });

  it("leaves the show and its script as they were when the import is cancelled in the middle of the migration", async () => {
    const before = await coreCues();
    const pages = await viewerPages();
    await openImport(join(folder, "long.pdf"), "long.pdf");
    await press("Confirm Import");
    await pollUntil(
      async () => ["active", "done"].includes(await rowStatus("Extracting text from the PDFs")),
      "the migration never reported its progress",
      60000,
    );
    assert.notEqual(await rowStatus("Matching cue positions"), "done", "the migration ended before the cancel");
    await press("Cancel Import");
    await pollUntil(async () => (await dialogText())?.includes("Cancel import?"), "no cancel confirmation");
    await press("Cancel import");
    await pollUntil(async () => (await dialogText()) === null, "the dialog did not close");

    // Long enough for a migration that was not stopped to finish and apply.
    await new Promise((done) => setTimeout(done, 6000));
    assert.deepEqual(await coreCues(), before);
    assert.equal(await viewerPages(), pages);
  });

  it("opens the revised show with the cues on the new pages (screenshot kept)", async () => {
    await app.stop();
    const moved = cues.map((cue, k) => {
      const migrated = report.cues[k];
      return {
        ...cue,
        cuePosition: migrated.cuePosition,
        cueDestination: migrated.pagePosition ? { pagePosition: migrated.pagePosition, highlightPosition: null } : null,
      };
    });
    writeShowFile(join(folder, "Tempest revised.shw"), moved, revised);
    app = await openShow(join(folder, "Tempest revised.shw"), folder);

    const last = moved.reduce((a, b) => (b.cuePosition.page > a.cuePosition.page ? b : a));
    await drawnOnPage(browser(), last, last.cuePosition.page);
    await screenshot(browser(), "cue-migration-revised-show.png");
  });
});

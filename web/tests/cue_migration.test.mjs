// Carrying cue positions over to a revised script PDF in the real
// application, by the command the import dialog uses: a show whose cues sit
// on known words of a generated script, migrated to a revision with
// speeches inserted (its pages grow from 4 to 7), lands every cue on its
// word's new page and line; the revised show then opens with its cues on
// the new pages (screenshot kept).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";
import { LX, scriptShow } from "./support/script_show.mjs";

const generator = fileURLToPath(new URL("../../bench/cue_migration/make_scripts.py", import.meta.url));
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const SCRIPT_PAGE = "/pages/orvelle/index.html";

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
  const app = await startApp({
    args: [path],
    env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") },
  });
  await switchToPage(app.browser, SCRIPT_PAGE, 30000);
  await app.browser.waitUntil(
    () => app.browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
    { timeout: 30000, timeoutMsg: "the script never showed its PDF" },
  );
  return app;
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
    app = await openShow(join(folder, "Tempest.shw"), folder);
  });

  after(async () => {
    await app?.stop();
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
    // The cue's label sits on its page of the viewer.
    await browser().execute((id) => document.querySelector(`.cue-slot[data-cue-id="${id}"]`)?.scrollIntoView({ block: "center" }), last.id);
    await pollUntil(
      () =>
        browser().execute(
          (id, page) => {
            const label = document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-label`)?.getBoundingClientRect();
            const sheet = document.querySelector(`.pdfViewer .page[data-page-number='${page}']`)?.getBoundingClientRect();
            if (!label || !sheet) return false;
            const middle = label.top + label.height / 2;
            return middle >= sheet.top && middle <= sheet.bottom;
          },
          last.id,
          last.cuePosition.page,
        ),
      `cue ${last.cueNumber} was never drawn on page ${last.cuePosition.page}`,
      15000,
    );
    await new Promise((done) => setTimeout(done, 800));
    mkdirSync(outDir, { recursive: true });
    writeFileSync(join(outDir, "cue-migration-revised-script.png"), Buffer.from(await browser().takeScreenshot(), "base64"));
  });
});

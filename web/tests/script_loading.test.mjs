// The script PDF on its way from the core to the viewer and back, in
// headless Chromium with a stand-in core that keeps a 12-page scanned
// script: the viewer reads it in ranges, a save sends it only when the
// viewer changed it, and a range the core refuses reads as a broken script.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { outDir } from "./support/paths.mjs";
import { scannedScriptPdf } from "./support/script_pdf.mjs";
import { manyCues, scriptShow } from "./support/script_show.mjs";

const PAGES = 12;

describe("the script PDF between the core and the viewer", () => {
  const suite = pagesPerSuite({});
  let pdf;

  // Opens the script page; answers it with the calls the page made from then on.
  async function open(commands = {}, waitForScript = true, show = scriptShow({ zoom: 0.75 }), snapshotsAfter = undefined) {
    pdf ??= new Uint8Array(readFileSync(await scannedScriptPdf(join(outDir, "script-loading"), PAGES)));
    const from = suite.server.calls.length;
    const opened = await openScriptPage(suite, { show, pdf, commands, waitForScript, snapshotsAfter });
    return { ...opened, calls: (name) => suite.server.calls.slice(from).filter((call) => call.name === name) };
  }

  it("reads the script in ranges: page 1 is drawn from a part of the file, never asked for whole", async () => {
    const { page, calls } = await open();
    await pollUntil(() => page.evaluate(() => document.querySelector(".pdfViewer .page[data-page-number='1'][data-loaded='true'] canvas") !== null), "page 1 was never drawn");
    assert.equal(calls("get_document_pdf").length, 0, "the page asked for the whole PDF");
    assert.equal(calls("get_document_pdf_info").length, 1);
    const ranges = calls("get_document_pdf_range").map(({ args }) => args);
    assert.ok(ranges.length > 0, "no range was read");
    for (const { offset, length } of ranges) assert.ok(offset >= 0 && length > 0 && offset + length <= pdf.length, JSON.stringify({ offset, length }));
    const read = ranges.reduce((sum, { length }) => sum + length, 0);
    assert.ok(read < pdf.length / 2, `${read} of ${pdf.length} bytes were read before page 1 showed`);
  });

  it("opens the script in its viewer while the show is on its way, then draws page 1 at the user's zoom with its cues", async () => {
    let release = () => undefined;
    const showHeld = new Promise((done) => (release = done));
    const { page } = await open({}, false, scriptShow({ zoom: 0.75 }), showHeld);
    try {
      // The viewer's own mark of its pages laid out, before the page has any show to draw.
      await pollUntil(() => page.evaluate(() => performance.getEntriesByName("script-viewer:pages-init").length === 1), "the viewer waited for the show");
      assert.equal(await page.evaluate(() => document.querySelector("main[data-crdt-initialized='true']") !== null), false);
    } finally {
      release();
    }
    await pollUntil(
      () =>
        page.evaluate(
          () =>
            document.querySelector(".pdfViewer .page[data-page-number='1'][data-loaded='true'] canvas") !== null &&
            document.querySelectorAll("#VirtualCuePage1 .cue-slot").length > 0,
        ),
      "page 1 never showed with its cues",
    );
    // A Letter page at 75 %: 612 CSS pixels wide (816 at the 100 % a viewer starts with).
    const width = await page.evaluate(() => document.querySelector(".pdfViewer .page[data-page-number='1'] .canvasWrapper").getBoundingClientRect().width);
    assert.ok(Math.abs(width - 612) <= 2, `page 1 is ${width} px wide`);
  });

  it("a save sends no PDF while the script is unchanged, and the whole re-saved PDF after a drawing on it", async () => {
    const { page, bus, calls } = await open();
    const saves = () => calls("save_showfile_command").map(({ args }) => args);
    await bus.send("SaveShowFile", null, SCRIPT_WINDOW);
    await pollUntil(() => saves().length === 1, "the first save was never asked");
    assert.ok(saves()[0].showFile?.cues, "the save lost its show");
    assert.equal(saves()[0].pdfData, undefined, "an unchanged script was sent");

    await page.getByRole("button", { name: "Draw" }).click();
    const box = await page.locator(".pdfViewer .page[data-page-number='1'] .canvasWrapper").boundingBox();
    await page.mouse.move(box.x + 100, box.y + 120);
    await page.mouse.down();
    await page.mouse.move(box.x + 220, box.y + 180, { steps: 8 });
    await page.mouse.up();
    await page.keyboard.press("Escape");
    await pollUntil(() => page.evaluate(() => document.querySelectorAll(".annotationEditorLayer .inkEditor").length === 1), "the drawing was not kept");

    await bus.send("SaveShowFile", null, SCRIPT_WINDOW);
    await pollUntil(() => saves().length === 2, "the second save was never asked", 30000);
    const sent = saves()[1].pdfData;
    assert.ok(sent instanceof Uint8Array, "the changed script was not sent");
    // Written as an update after the original bytes: every range read back in place.
    assert.ok(sent.length > pdf.length);
    assert.ok(Buffer.from(sent.subarray(0, pdf.length)).equals(Buffer.from(pdf)), "the re-saved PDF does not start with the script's bytes");
  });

  it("a range the core refuses while the script opens reads as a broken script", async () => {
    const { page, calls } = await open({
      get_document_pdf_range: () => {
        throw "The document has no PDF";
      },
    }, false);
    await pollUntil(() => calls("corrupted_pdf_message").length === 1, "the broken script was never reported");
    assert.equal(await page.evaluate(() => document.querySelector(".script-view")?.dataset.loadState), "failed");
  });

  it("every page gets its cue page once page 1 shows, and the cues of the last page are drawn once it is scrolled to", async () => {
    const show = scriptShow({ zoom: 0.75 });
    show.cues = manyCues({ pages: PAGES, count: PAGES * 3 });
    const { page } = await open({}, true, show);
    const cuePages = () => page.evaluate(() => document.querySelectorAll(".cue-column .virtual-cue-page").length);
    await pollUntil(async () => (await cuePages()) === PAGES, "the cue pages far from page 1 never came");
    const drawnOnLast = () => page.evaluate((last) => document.querySelectorAll(`#VirtualCuePage${last} .cue-slot`).length, PAGES);
    assert.equal(await drawnOnLast(), 0, "cues far from the current page were drawn");

    await page.evaluate((last) => {
      const frame = document.getElementById("viewerContainer");
      frame.scrollTop = document.querySelector(`.pdfViewer .page[data-page-number='${last}']`).offsetTop;
    }, PAGES);
    await pollUntil(async () => (await drawnOnLast()) === 3, "the last page's cues were not drawn");
  });
});

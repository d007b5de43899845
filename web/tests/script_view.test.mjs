// The script view in headless Chromium on the generated five-page script,
// with a stand-in core holding the show: where cues, labels and highlights
// are drawn at three zoom levels, going to a cue, and Find.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { TEXT_SCRIPT_PAGES, textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, scriptShow } from "./support/script_show.mjs";

const POINT = 1123 / 842;
const near = (actual, expected, what, tolerance = 1.5) =>
  assert.ok(Math.abs(actual - expected) <= tolerance, `${what}: ${actual} is not ${expected} ± ${tolerance}`);

// The client rectangles of the parts of the view a test measures.
async function rects(page, selector) {
  return page.evaluate((s) => [...document.querySelectorAll(s)].map((e) => e.getBoundingClientRect().toJSON()), selector);
}
const rect = async (page, selector) => (await rects(page, selector))[0];

async function openAt(suite, options = {}) {
  return openScriptPage(suite, { show: scriptShow(options), pdf: new Uint8Array(await textScriptPdf()) });
}

async function zoomTo(page, bus, zoom) {
  await bus.send("osc_ui_behavior", { behavior: "zoomTo", zoomLevel: zoom }, SCRIPT_WINDOW);
  await pollUntil(() => page.evaluate((z) => document.querySelector(".viewer-zoom")?.textContent === `${Math.round(z * 100)}%`, zoom), `zoom ${zoom}`);
  // One frame for the measured layout, one for the layers.
  await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
}

describe("the script view", () => {
  const suite = pagesPerSuite({});

  it("draws cues, page labels and highlights at their PDF points at 50 %, 100 % and 150 %", async () => {
    const { page, bus } = await openAt(suite, { zoom: 1 });
    for (const zoom of [0.5, 1, 1.5]) {
      await zoomTo(page, bus, zoom);
      const [width, height] = TEXT_SCRIPT_PAGES[0];
      const cuePage = await rect(page, "#VirtualCuePage1");
      const pdfPage = await rect(page, ".pdfViewer .page[data-page-number='1'] .canvasWrapper");
      near(cuePage.height, height * (4 / 3) * zoom, `cue page height at ${zoom}`);
      near(cuePage.top, pdfPage.top, `cue page beside its PDF page at ${zoom}`);
      near(pdfPage.width, width * (4 / 3) * zoom, `PDF page width at ${zoom}`);

      // LX 1 at (40, 700): left edge at x, vertical middle at y.
      const lx1 = await rect(page, `.cue-slot[data-cue-id="${CUE_IDS.lx1}"]`);
      near(lx1.left, cuePage.left + 40 * POINT * zoom, `LX 1 left at ${zoom}`);
      near(lx1.top + lx1.height / 2, cuePage.top + cuePage.height - 700 * POINT * zoom, `LX 1 middle at ${zoom}`);

      // Its destination (120, 640) with a highlight to (300, 600): a rectangle spanning both points.
      const highlight = await rect(page, `[data-highlight-of="${CUE_IDS.lx1}"]`);
      near(highlight.left, pdfPage.left + 120 * POINT * zoom, `highlight left at ${zoom}`);
      near(highlight.top, pdfPage.top + pdfPage.height - 640 * POINT * zoom, `highlight top at ${zoom}`);
      near(highlight.width, 180 * POINT * zoom, `highlight width at ${zoom}`);
      near(highlight.height, 40 * POINT * zoom, `highlight height at ${zoom}`);
      const label = await rect(page, `[data-destination-of="${CUE_IDS.lx1}"]`);
      near(label.left, pdfPage.left + (120 * POINT + 10) * zoom, `label left at ${zoom}`);
      near(label.top + label.height / 2, pdfPage.top + pdfPage.height - (640 * POINT + 20) * zoom, `label middle at ${zoom}`);
    }
    assert.equal(await page.textContent(`[data-destination-of="${CUE_IDS.lx1}"]`), "LX-1");
  });

  it("draws an arrow for each drawn cue with a destination, and the link's marker", async () => {
    const { page } = await openAt(suite, { zoom: 0.75 });
    await pollUntil(() => page.evaluate(() => document.querySelectorAll(".arrow-layer path").length === 3), "three arrows");
    assert.deepEqual(
      (await page.evaluate(() => [...document.querySelectorAll(".arrow-layer path")].map((p) => p.dataset.arrowOf))).sort(),
      [CUE_IDS.lx1, CUE_IDS.lx2, CUE_IDS.sx2].sort(),
    );
    assert.equal(await page.textContent(`.cue-slot[data-cue-id="${CUE_IDS.lx2}"] .cue-fires-with`), "Fires with SX-1");
  });

  it("goes to a cue by number, cycling through several matches", async () => {
    const { page } = await openAt(suite, { zoom: 1 });
    const frame = () => rect(page, "#viewerContainer");
    const scrollTop = () => page.evaluate(() => document.getElementById("viewerContainer").scrollTop);
    await page.getByRole("button", { name: "Go to Cue" }).click();
    const box = page.getByRole("dialog", { name: "Go to Cue" });
    await box.locator("input").fill("SX 2");
    await box.locator("input").press("Enter");
    // SX 2 sits on page 4: the view scrolls until it is drawn inside the frame.
    await pollUntil(async () => {
      const cue = await rect(page, `.cue-slot[data-cue-id="${CUE_IDS.sx2}"]`);
      const view = await frame();
      return cue && cue.top >= view.top && cue.bottom <= view.bottom;
    }, "SX 2 never came into view");
    assert.ok((await scrollTop()) > 2000);
    assert.equal(await box.count(), 0, "one match closes the box");

    await page.getByRole("button", { name: "Go to Cue" }).click();
    await box.locator("input").fill("sx");
    await box.locator("input").press("Enter");
    assert.equal(await box.locator(".floating-box-help").textContent(), "Match 1 of 2 — press Enter for next");
    await box.locator("input").press("Enter");
    assert.equal(await box.locator(".floating-box-help").textContent(), "Match 2 of 2 — press Enter for first");
    await box.locator("input").fill("LX 9");
    await box.locator("input").press("Enter");
    assert.equal(await box.locator(".floating-box-help").textContent(), "Cue does not exist or is invisible");
  });

  it("finds cues and script text, highlights the text in the viewer, and steps through the results", async () => {
    const { page } = await openAt(suite, { zoom: 1 });
    await page.keyboard.press("Control+f");
    const box = page.getByRole("dialog", { name: "Find" });
    const input = box.locator("input");
    const results = () => box.locator(".find-result").allTextContents();
    const footer = () => box.locator(".find-footer").textContent();

    await input.fill("its");
    await pollUntil(async () => (await results()).length === 1, "no result for its");
    assert.match((await results())[0], /It's a fine night.*Script · Page 1/);

    await input.fill("storm");
    await pollUntil(async () => (await results()).length === 3, "three results for storm");
    assert.deepEqual((await results()).map((text) => text.replace(/^.*(Script|SX-1) · /, "$1 · ")), [
      "Script · Page 1",
      "SX-1 · Page 1",
      "Script · Page 4",
    ]);
    assert.equal(await footer(), "3 results");
    await pollUntil(() => page.evaluate(() => document.querySelectorAll(".textLayer .highlight").length >= 1), "the viewer highlighted nothing");
    await input.press("Enter");
    assert.equal(await footer(), "1 of 3");
    await input.press("Shift+Enter");
    assert.equal(await footer(), "3 of 3");

    await input.fill("LX1");
    await pollUntil(async () => (await results()).length === 1, "the category match");
    assert.match((await results())[0], /LX-1 · Page 1/);
    await input.fill("no such words");
    await pollUntil(async () => (await footer()) === "No matches", "no matches");
    await input.press("Escape");
    await pollUntil(() => page.evaluate(() => document.querySelectorAll(".textLayer .highlight").length === 0), "the highlights stayed");
  });
});

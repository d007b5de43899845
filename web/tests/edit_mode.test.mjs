// Edit mode's gestures on the script in headless Chromium, each on a fresh
// page of the same show, with the resulting show read from the stand-in
// core's replica: adding, dragging, snapping, pointing and linking cues;
// then undo and redo across the show's history and the PDF annotations.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, LX, SX, scriptShow } from "./support/script_show.mjs";

const ZOOM = 0.75;
const SCALE = (1123 / 842) * ZOOM;
const known = new Set(Object.values(CUE_IDS));

const cueOf = (show, id) => show.cues.find((cue) => cue.id === id);
const added = (show) => show.cues.filter((cue) => !known.has(cue.id));
const close = (a, b, tolerance = 1.5) => Math.abs(a - b) <= tolerance;

// The client point of a PDF position on page `n`.
async function pdfPoint(page, n, x, y) {
  const box = await page.evaluate(
    (p) => document.querySelector(`.pdfViewer .page[data-page-number='${p}'] .canvasWrapper`).getBoundingClientRect().toJSON(),
    n,
  );
  return { x: box.left + x * SCALE, y: box.bottom - y * SCALE };
}

async function cueBody(page, id) {
  return page.evaluate((cueId) => document.querySelector(`.cue-slot[data-cue-id="${cueId}"] > *`).getBoundingClientRect().toJSON(), id);
}

const scrollTop = (page) => page.evaluate(() => document.getElementById("viewerContainer").scrollTop);

// Answers how far the view scrolled meanwhile (a drag near the view's edges scrolls it).
async function drag(page, from, to, { shift = false } = {}) {
  const before = await scrollTop(page);
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  await page.mouse.move(from.x + (to.x - from.x) / 2, from.y + (to.y - from.y) / 2, { steps: 6 });
  await page.mouse.move(to.x, to.y, { steps: 6 });
  if (shift) await page.keyboard.down("Shift");
  await page.mouse.up();
  if (shift) await page.keyboard.up("Shift");
  return (await scrollTop(page)) - before;
}

const middle = (rect) => ({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });

// Clicks the middle of an element as a pointer would (a locator's click would scroll it to the middle first).
async function clickAt(page, selector) {
  const box = await page.locator(selector).boundingBox();
  await page.mouse.click(box.x + box.width / 2, box.y + box.height / 2);
}

async function openEditor(page, id) {
  await clickAt(page, `.cue-slot[data-cue-id="${id}"] .cue-label`);
  await page.waitForSelector(`[data-cue-editor="${id}"]`);
}

async function startArrow(page, id) {
  await openEditor(page, id);
  await clickAt(page, `[data-arrow-button="${id}"]`);
  await pollUntil(() => page.evaluate(() => document.querySelector(".dimming-layer[data-active]") !== null), "arrow drawing never began");
}

const gestures = [
  {
    name: "a click on a column button adds a cue in view, with its editor open",
    act: async ({ page }) => page.click(".add-cue-button[title='Add Lighting Cue']"),
    check: (show) => {
      const [cue] = added(show);
      return cue?.cueCategory === LX && cue.cuePosition.page === 1 && cue.cuePosition.x === 0 && cue.cueNumber === "0" && cue.cueDestination === null;
    },
    after: async ({ page }) => assert.equal(await page.locator(".cue-editor").count(), 1),
  },
  {
    name: "the menu's AddCue over a PDF page adds a cue pointing there",
    act: async ({ page, bus }) => {
      const at = await pdfPoint(page, 1, 400, 200);
      await page.mouse.move(at.x, at.y);
      await bus.send("AddCue", SX, SCRIPT_WINDOW);
    },
    check: (show) => {
      const [cue] = added(show);
      const point = cue?.cueDestination?.pagePosition;
      return cue?.cueCategory === SX && cue.cueNumber === "1.1" && close(cue.cuePosition.y, 200) && cue.cuePosition.x === 0 &&
        point && close(point.x, 400) && close(point.y, 200) && point.page === 1 && cue.cueDestination.highlightPosition === null;
    },
  },
  {
    name: "the menu's AddCue over a cue adds a cue linked to it, to its right",
    act: async ({ page, bus }) => {
      await page.mouse.move(...Object.values(middle(await cueBody(page, CUE_IDS.lx1))));
      await bus.send("AddCue", LX, SCRIPT_WINDOW);
    },
    check: (show) => {
      const [cue] = added(show);
      return cue?.cueDestination?.cueId === CUE_IDS.lx1 && cue.cuePosition.x > 60 && close(cue.cuePosition.y, 700) && cue.cuePosition.page === 1;
    },
  },
  {
    name: "a column button dropped on a PDF page adds a cue pointing at the drop",
    act: async ({ page }) => {
      const button = middle(await page.locator(".add-cue-button[title='Add Sound Cue']").boundingBox().then((b) => ({ left: b.x, top: b.y, width: b.width, height: b.height })));
      await drag(page, button, await pdfPoint(page, 1, 300, 300));
    },
    check: (show) => {
      const [cue] = added(show);
      const point = cue?.cueDestination?.pagePosition;
      return cue?.cueCategory === SX && cue.cuePosition.x === 0 && close(cue.cuePosition.y, 300) && point && close(point.x, 300) && close(point.y, 300);
    },
  },
  {
    name: "dragging a cue moves it by the pointer's movement",
    act: async ({ page }) => {
      const from = middle(await cueBody(page, CUE_IDS.sx1));
      await drag(page, from, { x: from.x, y: from.y + 60 });
    },
    check: (show) => {
      const cue = cueOf(show, CUE_IDS.sx1);
      return close(cue.cuePosition.x, 40) && close(cue.cuePosition.y, 420 - 60 / SCALE) && cue.cuePosition.page === 1;
    },
  },
  {
    name: "a dragged cue's left edge snaps to a neighbour's within 15 px",
    act: async ({ page }) => {
      const from = middle(await cueBody(page, CUE_IDS.sx1));
      await drag(page, from, { x: from.x + 10, y: from.y + 60 });
    },
    check: (show) => {
      const cue = cueOf(show, CUE_IDS.sx1);
      return close(cue.cuePosition.x, 40, 0.5) && close(cue.cuePosition.y, 420 - 60 / SCALE);
    },
  },
  {
    name: "a dragged cue's middle snaps to a neighbour's within 15 px",
    act: async ({ page }) => {
      const from = middle(await cueBody(page, CUE_IDS.sx1));
      const to = middle(await cueBody(page, CUE_IDS.lx1));
      await drag(page, from, { x: from.x + 200, y: to.y + 9 });
    },
    check: (show) => {
      const cue = cueOf(show, CUE_IDS.sx1);
      return close(cue.cuePosition.y, 700, 0.5) && close(cue.cuePosition.x, 40 + 200 / SCALE);
    },
  },
  {
    name: "a drag released with Shift moves the destination along and drops its highlight",
    act: async ({ page }) => {
      const from = middle(await cueBody(page, CUE_IDS.lx1));
      return { scrolled: await drag(page, from, { x: from.x, y: from.y + 40 }, { shift: true }) };
    },
    check: (show, { scrolled }) => {
      // Near the top of the view the drag scrolls it; the cue moves with the content under the pointer.
      const moved = (40 + scrolled) / SCALE;
      const cue = cueOf(show, CUE_IDS.lx1);
      const destination = cue.cueDestination;
      return close(cue.cuePosition.y, 700 - moved) && close(destination.pagePosition.y, 640 - moved) && destination.highlightPosition === null;
    },
  },
  {
    name: "with horizontal snapping switched off, a dragged cue keeps its own left edge",
    show: { horizontalSnapping: false },
    act: async ({ page }) => {
      const from = middle(await cueBody(page, CUE_IDS.sx1));
      await drag(page, from, { x: from.x + 10, y: from.y + 60 });
    },
    check: (show) => close(cueOf(show, CUE_IDS.sx1).cuePosition.x, 40 + 10 / SCALE),
  },
  {
    name: "an arrow released on another cue links to it",
    act: async ({ page }) => {
      await startArrow(page, CUE_IDS.sx1);
      const target = middle(await cueBody(page, CUE_IDS.lx1));
      await page.mouse.move(target.x, target.y, { steps: 5 });
      await page.mouse.down();
      await page.mouse.up();
    },
    check: (show) => cueOf(show, CUE_IDS.sx1).cueDestination?.cueId === CUE_IDS.lx1,
  },
  {
    name: "an arrow released on a PDF page points there",
    act: async ({ page }) => {
      await startArrow(page, CUE_IDS.sx1);
      const at = await pdfPoint(page, 1, 250, 150);
      await page.mouse.move(at.x, at.y, { steps: 5 });
      await page.mouse.down();
      await page.mouse.up();
    },
    check: (show) => {
      const point = cueOf(show, CUE_IDS.sx1).cueDestination?.pagePosition;
      return point && close(point.x, 250) && close(point.y, 150) && point.page === 1;
    },
  },
  {
    name: "an arrow released away from the script removes the destination",
    act: async ({ page }) => {
      await startArrow(page, CUE_IDS.lx1);
      const bar = await page.locator(".app-bar").boundingBox();
      await page.mouse.move(bar.x + 20, bar.y + 20, { steps: 5 });
      await page.mouse.down();
      await page.mouse.up();
    },
    check: (show) => cueOf(show, CUE_IDS.lx1).cueDestination === null,
  },
  {
    name: "pressing a page label and releasing it elsewhere on the page moves the destination",
    act: async ({ page }) => {
      const label = middle(await page.locator(`[data-destination-of="${CUE_IDS.lx1}"]`).boundingBox().then((b) => ({ left: b.x, top: b.y, width: b.width, height: b.height })));
      await drag(page, label, await pdfPoint(page, 1, 400, 500));
    },
    check: (show) => {
      const destination = cueOf(show, CUE_IDS.lx1).cueDestination;
      return destination && close(destination.pagePosition.x, 400) && close(destination.pagePosition.y, 500) && destination.highlightPosition === null;
    },
  },
  {
    name: "the destination's clear button removes it",
    act: async ({ page }) => {
      const at = await pdfPoint(page, 1, 120, 640);
      await page.mouse.move(at.x + 5, at.y + 5, { steps: 3 });
      await page.getByRole("button", { name: "Clear cue destination" }).click();
    },
    check: (show) => cueOf(show, CUE_IDS.lx1).cueDestination === null,
  },
  {
    name: "dragging a highlight moves it with its destination's point",
    act: async ({ page }) => {
      const from = await pdfPoint(page, 1, 210, 620);
      await drag(page, from, { x: from.x + 30, y: from.y + 60 });
    },
    check: (show) => {
      const { pagePosition, highlightPosition } = cueOf(show, CUE_IDS.lx1).cueDestination;
      return close(pagePosition.x, 120 + 30 / SCALE) && close(pagePosition.y, 640 - 60 / SCALE) &&
        close(highlightPosition.x, 300 + 30 / SCALE) && close(highlightPosition.y, 600 - 60 / SCALE);
    },
  },
  {
    name: "the highlight handle drawn out sideways sets a highlight; released on the point it is removed",
    act: async ({ page }) => {
      // SX 2's destination on page 4 has no highlight: its handle sits on the point.
      await page.getByRole("button", { name: "Go to Cue" }).click();
      await page.locator(".go-to-cue-box input").fill("SX2");
      await page.locator(".go-to-cue-box input").press("Enter");
      await page.waitForTimeout(1000);
      const at = await pdfPoint(page, 4, 300, 600);
      await page.mouse.move(at.x + 3, at.y + 3, { steps: 3 });
      const handle = middle(await page.locator(".highlight-handle").boundingBox().then((b) => ({ left: b.x, top: b.y, width: b.width, height: b.height })));
      await drag(page, handle, await pdfPoint(page, 4, 420, 560));
    },
    check: (show) => {
      const end = cueOf(show, CUE_IDS.sx2).cueDestination?.highlightPosition;
      return end && close(end.x, 420, 2) && close(end.y, 560, 2) && end.page === 4;
    },
  },
];

// Selects cues with the check box of their editors, then closes the last editor.
async function select(page, ...ids) {
  for (const id of ids) {
    await openEditor(page, id);
    await clickAt(page, `[data-cue-editor="${id}"] .cue-editor-select`);
  }
  await page.mouse.click(5, 300);
}

const editSelection = (core) => Object.values(core.session().selectedCuesEditByUsername ?? {}).flat();

// The clipboard events the page acts on, with their own data.
async function copySelection(page) {
  return page.evaluate(() => {
    const data = new DataTransfer();
    document.dispatchEvent(new ClipboardEvent("copy", { clipboardData: data, bubbles: true, cancelable: true }));
    return data.getData("text/plain");
  });
}

async function paste(page, text) {
  await page.evaluate((t) => {
    const data = new DataTransfer();
    data.setData("text/plain", t);
    document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
  }, text);
}

describe("edit mode's gestures on the script", () => {
  const suite = pagesPerSuite({});
  const open = async (options = {}) =>
    openScriptPage(suite, { show: scriptShow({ zoom: ZOOM, ...options }), pdf: new Uint8Array(await textScriptPdf()) });

  for (const gesture of gestures) {
    it(gesture.name, async () => {
      const opened = await open(gesture.show);
      const result = (await gesture.act(opened)) ?? {};
      await pollUntil(() => gesture.check(opened.core.show(), result), "the show never changed so", 8000).catch((error) => {
        throw new Error(`${error.message}: ${JSON.stringify(opened.core.show().cues.map((c) => [c.cueNumber, c.cuePosition, c.cueDestination]))}`);
      });
      await gesture.after?.(opened);
    });
  }

  it("an editor opening past the edge of a narrow window is scrolled into view", async () => {
    const { page } = await openScriptPage(suite, {
      show: scriptShow({ zoom: ZOOM }),
      pdf: new Uint8Array(await textScriptPdf()),
      viewport: { width: 1000, height: 800 },
    });
    await openEditor(page, CUE_IDS.sx1);
    const visible = () =>
      page.evaluate((id) => {
        const view = document.getElementById("viewerContainer").getBoundingClientRect();
        const editor = document.querySelector(`[data-cue-editor="${id}"]`).getBoundingClientRect();
        return editor.left >= view.left - 1 && editor.right <= view.right + 1;
      }, CUE_IDS.sx1);
    await pollUntil(visible, "the open editor stayed past the edge of the view", 5000);
  });

  it("selected cues go with Delete, and links to them go with them", async () => {
    const { page, core } = await open();
    await select(page, CUE_IDS.sx1);
    await pollUntil(() => editSelection(core).includes(CUE_IDS.sx1), "SX 1 was never selected");
    assert.equal(await page.getByRole("button", { name: "Delete Cue (1)" }).count(), 1);
    await page.keyboard.press("Delete");
    await pollUntil(() => !cueOf(core.show(), CUE_IDS.sx1), "SX 1 was not deleted");
    assert.equal(cueOf(core.show(), CUE_IDS.lx2).cueDestination, null);
    await pollUntil(() => editSelection(core).length === 0, "the deleted cue stayed selected");
  });

  it("Shift+ArrowDown adds the next visible cue to the selection, and steps back with Shift+ArrowUp", async () => {
    const { page, core } = await open();
    await select(page, CUE_IDS.lx1);
    await pollUntil(() => editSelection(core).length === 1, "LX 1 was never selected");
    await page.keyboard.press("Shift+ArrowDown");
    await pollUntil(() => editSelection(core).join() === [CUE_IDS.lx1, CUE_IDS.sx1].join(), "SX 1 did not join");
    await page.keyboard.press("Shift+ArrowUp");
    await pollUntil(() => editSelection(core).join() === CUE_IDS.lx1, "SX 1 did not leave");
  });

  it("copy then paste of two cues adds two new cues in view, a page apart as before, and selects them", async () => {
    const { page, core } = await open();
    await select(page, CUE_IDS.lx1, CUE_IDS.sx1);
    await pollUntil(() => editSelection(core).length === 2, "the two cues were never selected");
    const text = await copySelection(page);
    assert.deepEqual(JSON.parse(text).map((cue) => cue.cueCategory), ["Lighting", "Sound"]);
    await paste(page, text);
    await pollUntil(() => added(core.show()).length === 2, "the pasted cues never arrived");
    const [first, second] = added(core.show()).sort((a, b) => b.cuePosition.y - a.cuePosition.y);
    assert.ok(close(first.cuePosition.y - second.cuePosition.y, 280, 0.01), JSON.stringify([first.cuePosition, second.cuePosition]));
    assert.deepEqual([first.cueCategory, second.cueCategory], [LX, SX]);
    await pollUntil(() => editSelection(core).sort().join() === [first.id, second.id].sort().join(), "the pasted cues were not selected");
  });

  it("Escape while drawing an arrow keeps the destination", async () => {
    const { page, core } = await open();
    const before = cueOf(core.show(), CUE_IDS.lx1).cueDestination;
    await startArrow(page, CUE_IDS.lx1);
    await page.keyboard.press("Escape");
    await pollUntil(() => page.evaluate(() => document.querySelector(".dimming-layer[data-active]") === null), "the arrow kept following");
    await page.waitForTimeout(300);
    assert.deepEqual(cueOf(core.show(), CUE_IDS.lx1).cueDestination, before);
  });

  it("while an arrow is drawn its page label follows the pointer over the page, and stays put over another cue", async () => {
    const { page } = await open();
    const label = async () => {
      const box = await page.locator(`[data-destination-of="${CUE_IDS.lx1}"]`).boundingBox();
      return box && { x: box.x, y: box.y };
    };
    await startArrow(page, CUE_IDS.lx1);
    const offsets = [];
    for (const [n, x, y] of [[1, 250, 300], [1, 400, 150], [1, 90, 520]]) {
      const at = await pdfPoint(page, n, x, y);
      await page.mouse.move(at.x, at.y, { steps: 4 });
      await pollUntil(async () => {
        const box = await label();
        return box && Math.hypot(box.x - at.x, box.y - at.y) < 30;
      }, `the label did not follow the pointer to page ${n} at ${x},${y}`);
      const box = await label();
      offsets.push([box.x - at.x, box.y - at.y]);
    }
    for (const [dx, dy] of offsets) assert.ok(close(dx, offsets[0][0], 1) && close(dy, offsets[0][1], 1), JSON.stringify(offsets));
    const onPage = await label();
    const target = middle(await cueBody(page, CUE_IDS.sx1));
    await page.mouse.move(target.x, target.y);
    await page.waitForTimeout(200);
    assert.deepEqual(await label(), onPage, "over a cue the label left the last page position");
    await page.keyboard.press("Escape");
  });

  // A destination that appears or moves shows its handle although the pointer is elsewhere, then lets it go.
  const freshDestinations = [
    {
      name: "an arrow pointed at a page",
      cueId: CUE_IDS.sx1,
      point: [250, 150],
      act: async (page) => {
        await startArrow(page, CUE_IDS.sx1);
        const at = await pdfPoint(page, 1, 250, 150);
        await page.mouse.move(at.x, at.y, { steps: 5 });
        await page.mouse.down();
        await page.mouse.up();
      },
    },
    {
      name: "a label dragged elsewhere on its page",
      cueId: CUE_IDS.lx1,
      point: [400, 500],
      act: async (page) => {
        const box = await page.locator(`[data-destination-of="${CUE_IDS.lx1}"]`).boundingBox();
        await drag(page, { x: box.x + box.width / 2, y: box.y + box.height / 2 }, await pdfPoint(page, 1, 400, 500));
      },
    },
  ];
  for (const fresh of freshDestinations) {
    it(`the handle of ${fresh.name} shows for a moment wherever the pointer is`, async () => {
      const { page, core } = await open();
      await fresh.act(page);
      await pollUntil(() => cueOf(core.show(), fresh.cueId).cueDestination?.pagePosition?.x > 0, "the destination never arrived");
      const bar = await page.locator(".app-bar").boundingBox();
      await page.mouse.move(bar.x + bar.width / 2, bar.y + bar.height / 2, { steps: 3 });
      const at = await pdfPoint(page, 1, ...fresh.point);
      await pollUntil(async () => (await page.locator(".highlight-handle").count()) === 1, "no handle was shown", 2000);
      const handle = await page.locator(".highlight-handle").boundingBox();
      assert.ok(close(handle.x + handle.width / 2, at.x, 2) && close(handle.y + handle.height / 2, at.y, 2), JSON.stringify([handle, at]));
      await pollUntil(async () => (await page.locator(".highlight-handle").count()) === 0, "the handle stayed", 6000);
    });
  }

  it("undo and redo go to whichever history holds the newest step: the show's or the annotations'", async () => {
    const { page, core } = await open();
    const inks = () => page.evaluate(() => document.querySelectorAll(".annotationEditorLayer .inkEditor").length);
    const cues = () => core.show().cues.length;

    await page.click(".add-cue-button[title='Add Sound Cue']");
    await pollUntil(async () => cues() === 6, "the cue was not added");
    await page.keyboard.press("Escape");

    await page.getByRole("button", { name: "Draw" }).click();
    const from = await pdfPoint(page, 1, 200, 300);
    await drag(page, from, { x: from.x + 120, y: from.y + 60 });
    await page.keyboard.press("Escape");
    await pollUntil(async () => (await inks()) === 1, "the drawing was not kept");

    const undo = () => page.getByRole("button", { name: "Undo" }).click();
    const redo = () => page.getByRole("button", { name: "Redo" }).click();
    await undo();
    await pollUntil(async () => (await inks()) === 0, "the first undo did not take the drawing back");
    assert.equal(cues(), 6, "the first undo took the cue back");
    await undo();
    await pollUntil(async () => cues() === 5, "the second undo did not take the cue back");
    assert.ok(await page.getByRole("button", { name: "Undo" }).isDisabled());
    await redo();
    await pollUntil(async () => cues() === 6, "the first redo did not bring the cue back");
    assert.equal(await inks(), 0, "the first redo drew again");
    await redo();
    await pollUntil(async () => (await inks()) === 1, "the second redo did not bring the drawing back");
  });
});

// Narrow windows: the add-cue column opened and closed by hand. Each case
// starts with the column open or closed and moves the pointer from a place
// of the window by (dx, dy).
const columnCases = [
  { name: "a swipe left from the viewer's right edge opens it", width: 400, open: false, from: "viewer edge", dx: -100, dy: 10, after: true },
  { name: "a swipe left that starts inside the viewer leaves it closed", width: 400, open: false, from: "viewer middle", dx: -100, dy: 0, after: false },
  { name: "a steep swipe from the edge is a scroll and leaves it closed", width: 400, open: false, from: "viewer edge", dx: -80, dy: 70, after: false },
  { name: "a swipe right across the column closes it", width: 400, open: true, from: "column", dx: 75, dy: 5, after: false },
  { name: "a swipe right of under 60 px keeps it", width: 400, open: true, from: "column", dx: 40, dy: 0, after: true },
  { name: "a click in the viewer closes it", width: 400, open: true, from: "viewer middle", dx: 0, dy: 0, after: false },
  { name: "between 600 and 800 px a click in the viewer keeps it", width: 700, open: true, from: "viewer middle", dx: 0, dy: 0, after: true },
  { name: "between 600 and 800 px a swipe right across the column closes it", width: 700, open: true, from: "column", dx: 90, dy: 0, after: false },
];

describe("the add-cue column on narrow windows", () => {
  const suite = pagesPerSuite({});
  const columnShown = (page) => page.locator(".add-cue-column").count().then((n) => n === 1);

  async function placeOf(page, from) {
    if (from === "column") {
      // Below the buttons, where a press starts no drag of a cue.
      const box = await page.locator(".add-cue-column").boundingBox();
      return { x: box.x + 4, y: box.y + box.height - 30 };
    }
    const box = await page.locator("#viewerContainer").boundingBox();
    return { x: from === "viewer edge" ? box.x + box.width - 12 : box.x + box.width / 2, y: box.y + box.height / 2 };
  }

  for (const { name, width, open, from, dx, dy, after } of columnCases) {
    it(name, async () => {
      const { page } = await openScriptPage(suite, {
        show: scriptShow({ zoom: ZOOM }),
        pdf: new Uint8Array(await textScriptPdf()),
        viewport: { width, height: 700 },
      });
      assert.equal(await columnShown(page), false);
      if (open) {
        if (width > 600) await page.getByRole("button", { name: "Add Cues" }).click();
        else {
          const edge = await placeOf(page, "viewer edge");
          await drag(page, edge, { x: edge.x - 100, y: edge.y });
        }
        await pollUntil(() => columnShown(page), "the column never opened", 3000);
        // Nothing of the viewer's toolbar spills over the column's title.
        const covered = await page.evaluate(() => {
          const title = document.querySelector(".add-cue-column .add-cue-title").getBoundingClientRect();
          return [0.1, 0.5, 0.9].some((f) => !document.elementFromPoint(title.left + title.width * f, title.top + title.height / 2).closest(".add-cue-column"));
        });
        assert.equal(covered, false, "something covers the column's title");
      }
      const start = await placeOf(page, from);
      if (dx === 0 && dy === 0) await page.mouse.click(start.x, start.y);
      else await drag(page, start, { x: start.x + dx, y: start.y + dy });
      await page.waitForTimeout(200);
      assert.equal(await columnShown(page), after, JSON.stringify(start));
    });
  }
});

// The cue column in the real window at the script window's first size
// (1080 × 720, zoom 100 %): adding cues keeps the script where it was while
// each new cue's editor opens inside the view; a cue dragged onto another
// cue's place (snapping allows it) is hidden under it, and its warning in
// the warnings list, which names the warning, brings it forward with its
// pop-up right above it, where it can be taken again. Keeps screenshots of
// the open editor, the warnings list and the pop-up in both themes.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp } from "./support/fixture_show.mjs";
import { screenshotsInBothThemes } from "./support/screenshots.mjs";

const LX1 = "0190a1b2-0000-7000-8000-000000000001";
const SX15 = "0190a1b2-0000-7000-8000-000000000002";

// The fixture show at the window's first size and zoom, its two cues near
// the column's left edge, snapping on (as in a new show), every warning kind switched on.
async function firstSizeShow() {
  const file = await fixtureShow({ oscServer: false, view: { zoomLevel: 1, cueCategoryVisibility: {}, documentWindowStates: {} } });
  const show = file.showFile;
  show.settings.disabledWarningTypes = [];
  show.settings.cueScale = 1;
  for (const user of Object.values(show.userSettingsByUsername)) Object.assign(user, { disableHorizontalSnapping: false, disableVerticalSnapping: false });
  show.cues.find((cue) => cue.id === LX1).cuePosition = { x: 10, y: 700, page: 1 };
  show.cues.find((cue) => cue.id === SX15).cuePosition = { x: 10, y: 560, page: 1 };
  return file;
}

describe("the cue column at the script window's first size", () => {
  let app;
  const browser = () => app.browser;
  const show = async () => (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
  const rectOf = (selector) => browser().execute((s) => document.querySelector(s)?.getBoundingClientRect().toJSON() ?? null, selector);
  const view = () =>
    browser().execute(() => {
      const frame = document.getElementById("viewerContainer");
      const rect = frame.getBoundingClientRect();
      return { left: rect.left, right: rect.left + frame.clientWidth, top: rect.top, scrollLeft: frame.scrollLeft };
    });
  // A press and release where a pointer would make them, in viewport pixels, moving in steps between.
  const pointer = async (path) => {
    const [first, ...rest] = path.map(({ x, y }) => ({ x: Math.round(x), y: Math.round(y) }));
    let chain = browser().action("pointer").move({ ...first, origin: "viewport" }).down();
    for (const point of rest) chain = chain.move({ ...point, origin: "viewport", duration: 60 });
    await chain.up().perform();
  };
  const centre = (rect) => ({ x: rect.left + rect.width / 2, y: rect.top + rect.height / 2 });
  const cueAt = (point) => browser().execute((x, y) => document.elementFromPoint(x, y)?.closest(".cue-slot")?.dataset.cueId ?? null, point.x, point.y);

  before(async () => {
    ({ app } = await openShowInApp(await firstSizeShow(), { prefix: "cue-column" }));
    await pollUntil(() => browser().execute(() => document.querySelector(".add-cue-button") !== null), "no add-cue column", 30000);
    await pollUntil(async () => (await rectOf(`.cue-slot[data-cue-id="${SX15}"]`)) !== null, "the cues were never drawn", 10000);
  });

  after(async () => {
    await app?.stop();
  });

  it("adds cues from the column without moving the script sideways, each editor inside the view", async () => {
    const page = await rectOf(".pdfViewer .page[data-page-number='1']");
    const before = await view();
    assert.equal(before.scrollLeft, 0);
    assert.ok((await browser().execute(() => innerWidth)) <= 1080, "the window is not at its first size");
    for (let n = 1; n <= 2; n++) {
      const count = (await show()).cues.length;
      await pointer([centre(await rectOf(".add-cue-button"))]);
      await pollUntil(async () => (await show()).cues.length === count + 1, `cue ${n} was never added`, 10000);
      await pollUntil(() => browser().execute(() => document.activeElement?.classList.contains("cue-editor-notes") === true), `the editor of cue ${n} never took the focus`, 5000);
      await browser().keys(`Cue ${n} note`);
      // Settled: the editor has finished opening.
      await new Promise((done) => setTimeout(done, 400));
      const now = await view();
      const editor = await rectOf(".cue-editor");
      assert.equal(now.scrollLeft, before.scrollLeft, `the view moved sideways for cue ${n}`);
      assert.ok(editor.left >= now.left - 1 && editor.right <= now.right + 1, `the editor of cue ${n} reaches out of the view: ${JSON.stringify({ editor, now })}`);
      assert.deepEqual((await rectOf(".pdfViewer .page[data-page-number='1']")).left, page.left, "the page moved");
      if (n === 2) await screenshotsInBothThemes(browser(), "cue-column-editor");
      await browser().keys("Escape");
      await pollUntil(() => browser().execute(() => document.querySelector(".cue-editor") === null), "the editor stayed open", 5000);
    }
    assert.equal((await view()).scrollLeft, before.scrollLeft);
  });

  it("leads from a hidden cue's warning to the cue, brought forward with its pop-up right above it", async () => {
    await browser().execute(() => document.activeElement?.blur());
    // SX 1.5 dragged to a few pixels off LX 1 snaps onto its place.
    const target = await rectOf(`.cue-slot[data-cue-id="${LX1}"] .cue-body`);
    const source = await rectOf(`.cue-slot[data-cue-id="${SX15}"] .cue-body`);
    const from = { x: source.left + 20, y: centre(source).y };
    const to = { x: target.left + 20 + 6, y: centre(target).y + 7 };
    await pointer([from, { x: from.x, y: from.y - 20 }, { x: (from.x + to.x) / 2, y: (from.y + to.y) / 2 }, to]);
    const placeOf = async (id) => (await show()).cues.find((cue) => cue.id === id).cuePosition;
    await pollUntil(async () => (await placeOf(SX15)).y > 650, "the drag never landed", 10000);
    const [lx, sx] = [await placeOf(LX1), await placeOf(SX15)];
    assert.ok(Math.abs(lx.x - sx.x) < 0.01 && Math.abs(lx.y - sx.y) < 0.01, `the drop did not snap onto LX 1: ${JSON.stringify({ lx, sx })}`);
    // A point of the place inside the view (the bodies reach past its right edge).
    const spot = (rect) => ({ x: rect.left + 20, y: centre(rect).y });
    const place = spot(await rectOf(`.cue-slot[data-cue-id="${LX1}"] .cue-body`));
    assert.equal(await cueAt(place), SX15, "LX 1 is not under SX 1.5");

    // The list names the hidden cue's warning.
    const warnings = await browser().$("button[title='Warnings']");
    await warnings.click();
    const row = `.warnings-row[data-warning-cue="${LX1}"]`;
    await pollUntil(async () => (await rectOf(row)) !== null, "the hidden cue has no warning", 10000);
    assert.match(await browser().execute((s) => document.querySelector(s).textContent, row), /Cue Obscured/);
    await screenshotsInBothThemes(browser(), "cue-column-warnings");

    await browser().execute((s) => document.querySelector(`${s} .warnings-cue`).click(), row);
    const popover = ".cue-warning-popover";
    await pollUntil(async () => (await rectOf(popover)) !== null, "the cue's pop-up never opened", 5000);
    assert.match(await browser().execute((s) => document.querySelector(s).textContent, popover), /Obscured by SX1\.5 on Page 1/);
    // Once the view has come to the cue and settled, the pop-up stands right above it.
    let last = null;
    await pollUntil(async () => {
      const now = JSON.stringify([await rectOf(popover), await rectOf(`.cue-slot[data-cue-id="${LX1}"] .cue-body`)]);
      const still = now === last;
      last = now;
      return still;
    }, "the view never settled", 10000);
    const [bubble, cue] = JSON.parse(last);
    assert.ok(bubble.bottom <= cue.top + 1 && bubble.bottom >= cue.top - 16, `the pop-up is not right above its cue: ${last}`);
    assert.ok(bubble.left < cue.right && bubble.right > cue.left, `the pop-up is beside its cue: ${last}`);
    assert.equal(await cueAt(spot(cue)), LX1, "the hidden cue did not come forward");
    await screenshotsInBothThemes(browser(), "cue-column-hidden-cue");

    // Taken in the script view: a click on it opens its own editor.
    await pointer([spot(cue)]);
    await pollUntil(() => browser().execute((id) => document.querySelector(`[data-cue-editor="${id}"]`) !== null, LX1), "the hidden cue's editor never opened", 5000);
  });
});

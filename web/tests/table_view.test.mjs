// The table view in headless Chromium with the stand-in core: every cue of
// the show as a row, cells that edit the cue (checked in the core's
// replica), the extension editors, a category button dropped between rows,
// column widths stored for the user, the warnings, and following the
// performance selection. Keeps screenshots of both modes in both themes.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { outDir } from "./support/paths.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, LX, SX, scriptShow } from "./support/script_show.mjs";

const cueOf = (show, id) => show.cues.find((cue) => cue.id === id);
const userOf = (show) => show.userSettingsByUsername[show.root?.defaultUsername ?? show.defaultUsername] ?? show.userSettingsByUsername.__default__;
const rowIds = (page) => page.evaluate(() => [...document.querySelectorAll("#TableViewScrollView [data-row-cue]")].sort((a, b) => a.offsetTop - b.offsetTop).map((row) => row.dataset.rowCue));
const row = (id) => `#TableViewRow${id}`;
const known = new Set(Object.values(CUE_IDS));

// The generated script's show with `extra` cues appended down pages 2 to 5
// (each with `extraExtensions`); the user's table options start from their
// defaults unless kept.
function tableShow({ mode = "editMode", extra = 0, extraExtensions = [], followMode = "alwaysFollow", keepTableOptions = false } = {}) {
  const show = scriptShow({ zoom: 0.75, mode });
  for (let i = 0; i < extra; i++) {
    const page = 2 + Math.floor(i / 30);
    show.cues.push({
      ...structuredClone(show.cues[4]),
      id: `0190a1b2-0000-7000-8000-${String(100 + i).padStart(12, "0")}`,
      cueNumber: String(10 + i),
      cueNotes: `Cue ${10 + i}`,
      cuePosition: { x: 10, y: 800 - (i % 30) * 25, page },
      cueExtensions: structuredClone(extraExtensions),
    });
  }
  for (const user of Object.values(show.userSettingsByUsername)) {
    user.performanceCueFollowMode = followMode;
    user.performanceCueJumpPosition = 0;
    if (!keepTableOptions) user.viewSettings.tableViewOptions = { zoomLevel: 1, columnWidths: {} };
  }
  return show;
}

async function openTable(suite, options = {}) {
  const opened = await openScriptPage(suite, { show: tableShow(options), pdf: new Uint8Array(await textScriptPdf()), theme: options.theme ?? "light" });
  await opened.page.getByRole("button", { name: "Switch to Table View" }).click();
  await opened.page.waitForSelector("#TableViewScrollView [data-row-cue]");
  return opened;
}

describe("the table view", () => {
  const suite = pagesPerSuite({});

  it("shows every cue as a row in cue order, and the switch back shows the script", async () => {
    const { page, core } = await openTable(suite);
    assert.deepEqual(await rowIds(page), core.show().cues.map((cue) => cue.id));
    await pollUntil(() => userOf(core.show()).viewSettings.currentWindow === "table", "the view was never stored as the table");
    assert.equal(await page.locator(".script-view").isHidden(), true);
    assert.equal(await page.locator("#TableViewHeader [role='columnheader']").allTextContents().then((t) => t.join("|")), "Select|Category|Number|Notes|Description|Page|Extensions|Go To|Delete");
    await page.getByRole("button", { name: "Switch to PDF View" }).click();
    await page.waitForSelector(".script-view:not([hidden])");
    assert.equal(await page.locator(".table-view").count(), 0);
  });

  it("edits number, notes, description and category in place", async () => {
    const { page, core } = await openTable(suite);
    const id = CUE_IDS.sx1;
    await page.locator(`${row(id)} [aria-label='Cue number']`).fill("7");
    await page.locator(`${row(id)} [aria-label='Notes']`).fill("Thunder crack");
    await page.locator(`${row(id)} [aria-label='Description']`).fill("Storm peaks");
    await page.locator(`${row(id)} [aria-label='Category']`).selectOption(LX);
    await pollUntil(() => {
      const cue = cueOf(core.show(), id);
      return cue.cueNumber === "7" && cue.cueNotes === "Thunder crack" && cue.cueDescription === "Storm peaks" && cue.cueCategory === LX;
    }, "the edits never reached the core");
    // Enter leaves the number field.
    await page.locator(`${row(id)} [aria-label='Cue number']`).focus();
    await page.keyboard.press("Enter");
    assert.notEqual(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Cue number");
  });

  it("rows drawn again while scrolling show their own cue, and an edit there reaches that cue", async () => {
    const { page, core } = await openTable(suite, { extra: 120 });
    const area = page.locator("#TableViewScrollView");
    for (const top of [0, 2400, 4800, 1200]) {
      await area.evaluate((element, at) => (element.scrollTop = at), top);
      await page.waitForTimeout(100);
      const drawn = await page.locator("#TableViewScrollView [data-row-cue]").evaluateAll((rows) =>
        rows.map((row) => ({
          id: row.dataset.rowCue,
          elementId: row.id,
          number: row.querySelector("[aria-label='Cue number']").value,
          notes: row.querySelector("[aria-label='Notes']").value,
        })),
      );
      assert.ok(drawn.length > 5, `rows drawn at ${top}`);
      for (const shown of drawn) {
        const cue = cueOf(core.show(), shown.id);
        assert.deepEqual([shown.elementId, shown.number, shown.notes], [`TableViewRow${cue.id}`, cue.cueNumber, cue.cueNotes], `row of ${shown.id} at ${top}`);
      }
    }
    const target = await page.locator("#TableViewScrollView [data-row-cue]").nth(8).getAttribute("data-row-cue");
    await page.locator(`${row(target)} [aria-label='Notes']`).fill("Drawn again");
    await pollUntil(() => cueOf(core.show(), target).cueNotes === "Drawn again", "the edit never reached its cue");
  });

  it("Tab goes on from a row to the next cue's row, and Shift+Tab back, among rows drawn again while scrolling", async () => {
    const { page } = await openTable(suite, { extra: 120 });
    const area = page.locator("#TableViewScrollView");
    for (let step = 1; step <= 4; step++) {
      await area.evaluate((element, at) => (element.scrollTop = at), step * 240);
      await page.waitForTimeout(100);
    }
    const inView = await rowIds(page);
    const inDocument = await page.locator("#TableViewScrollView [data-row-cue]").evaluateAll((rows) => rows.map((r) => r.dataset.rowCue));
    // A row in view whose next row in the document is not the next cue's.
    const at = inView.findIndex((id, i) => i >= 6 && i < inView.length - 6 && inDocument[inDocument.indexOf(id) + 1] !== inView[i + 1]);
    assert.ok(at >= 0, "the rows stand in cue order in the document");
    const [from, next] = [inView[at], inView[at + 1]];
    const focused = () => page.evaluate(() => [document.activeElement?.closest("[data-row-cue]")?.dataset.rowCue, document.activeElement?.getAttribute("aria-label")]);
    await page.locator(`${row(from)} .table-delete`).focus();
    await page.keyboard.press("Tab");
    assert.deepEqual(await focused(), [next, "Select cue " + (await page.locator(`${row(next)} [aria-label='Cue number']`).inputValue())]);
    await page.keyboard.press("Shift+Tab");
    assert.deepEqual(await focused(), [from, "Delete cue " + (await page.locator(`${row(from)} [aria-label='Cue number']`).inputValue())]);
  });

  it("keeps a row's open menu and its test run's outcome with their own cue while scrolling", async () => {
    const { page, core } = await openTable(suite, { extra: 120, extraExtensions: [{ osc: { sendString: "/go", networkDestinationId: null } }] });
    const area = page.locator("#TableViewScrollView");
    const scrollTo = async (top) => {
      await area.evaluate((element, at) => (element.scrollTop = at), top);
      await page.waitForTimeout(150);
    };
    const oscCue = core.show().cues.find((cue) => cue.cueExtensions.length > 0).id;
    const failed = "No network destination selected";
    // (A focused row stays drawn anyway: the focus is taken off the row's buttons.)
    const blur = () => page.evaluate(() => document.activeElement?.blur());
    const rowsShowing = (title) => page.locator(`#TableViewScrollView [data-row-cue]:has(.osc-edit[title='${title}'])`).evaluateAll((rows) => rows.map((r) => r.dataset.rowCue));
    await page.locator(`${row(oscCue)} [aria-label='Test run OSC']`).click();
    await blur();
    await pollUntil(async () => (await rowsShowing(failed)).join() === oscCue, "no destination error");
    // The rows scrolled away are drawn again for other cues, none with that outcome.
    await scrollTo(2400);
    assert.ok(!(await rowsShowing(failed)).length, `shown on ${await rowsShowing(failed)}`);
    assert.ok((await page.locator("#TableViewScrollView [data-row-cue] .osc-test").count()) > 10);
    await scrollTo(0);
    assert.deepEqual(await rowsShowing(failed), []);

    // An open menu keeps its cue's row drawn as it is scrolled far away and back.
    await page.locator(`${row(CUE_IDS.lx1)} [aria-label='Add Cue Extension']`).click();
    await blur();
    for (const top of [2400, 4800, 0]) {
      await scrollTo(top);
      assert.equal(await page.getByRole("button", { name: "Add Flag" }).count(), 1, `the menu closed at ${top}`);
      assert.equal(await page.locator(`${row(CUE_IDS.lx1)}`).getAttribute("data-row-cue"), CUE_IDS.lx1);
    }
    await page.getByRole("button", { name: "Add Flag" }).click();
    await pollUntil(() => cueOf(core.show(), CUE_IDS.lx1).cueExtensions.some((extension) => extension.flag), "the flag never reached the menu's cue");
    assert.deepEqual(core.show().cues.filter((cue) => cue.cueExtensions.some((extension) => extension.flag)).map((cue) => cue.id), [CUE_IDS.lx1]);
    await page.keyboard.press("Escape");
    await blur();
    await scrollTo(4800);
    assert.equal(await page.locator(row(CUE_IDS.lx1)).count(), 0, "the row stayed drawn after its menu closed");
  });

  it("selects with the check box (Shift for a range), deletes with the row's button, and goes to the script", async () => {
    const { page, core } = await openTable(suite);
    const edit = () => core.session().selectedCuesEditByUsername[Object.keys(core.session().selectedCuesEditByUsername)[0]] ?? [];
    await page.locator(`${row(CUE_IDS.lx1)} .table-check`).click();
    await page.locator(`${row(CUE_IDS.sx2)} .table-check`).click({ modifiers: ["Shift"] });
    await pollUntil(() => edit().length === 4, "the range was never selected");
    await page.locator(`${row(CUE_IDS.lx2)} .table-delete`).click();
    await pollUntil(() => !cueOf(core.show(), CUE_IDS.lx2), "the cue was never deleted");
    await pollUntil(() => !edit().includes(CUE_IDS.lx2), "the deleted cue stayed selected");
    await page.locator(`${row(CUE_IDS.lx3)} [aria-label^='Go to cue']`).click();
    await page.waitForSelector(".script-view:not([hidden])");
    await pollUntil(() => userOf(core.show()).viewSettings.currentWindow === "pdf", "the view never switched");
  });

  it("adds a flag with a note and an OSC message through the extension editors", async () => {
    const { page, core } = await openTable(suite);
    const id = CUE_IDS.lx1;
    await page.locator(`${row(id)} [aria-label='Add Cue Extension']`).click();
    await page.getByRole("button", { name: "Add Flag" }).click();
    await page.getByRole("button", { name: "Add OSC" }).click();
    assert.equal(await page.getByRole("button", { name: "Add Flag" }).isDisabled(), true);
    await page.keyboard.press("Escape");
    await pollUntil(() => cueOf(core.show(), id).cueExtensions.length === 2, "the extensions were never added");
    await page.locator(`${row(id)} .extension-flag`).click();
    await page.getByRole("textbox", { name: "Flag note" }).fill("  Check the haze  ");
    await page.keyboard.press("Enter");
    await pollUntil(() => cueOf(core.show(), id).cueExtensions[0].flag?.note === "Check the haze", "the note was never stored");
    assert.equal(cueOf(core.show(), id).cueExtensions[0].flag.flagged, true);
    // The OSC text with its destination: unassigned, then saved by a press elsewhere.
    await page.locator(`${row(id)} .osc-edit`).click();
    await page.getByRole("textbox", { name: "OSC message" }).fill("/lights/go 3");
    await page.locator(".osc-destination-button").click();
    await page.getByRole("menuitemradio", { name: "Unassigned" }).click();
    assert.equal(await page.getByRole("textbox", { name: "OSC message" }).count(), 1, "choosing a destination closed the text");
    await page.mouse.click(5, 300);
    await pollUntil(() => {
      const osc = cueOf(core.show(), id).cueExtensions[1].osc;
      return osc?.sendString === "/lights/go 3" && osc.networkDestinationId === null;
    }, "the OSC text was never saved");
    // Unassigned, a test run shows the destination error and sends nothing.
    await page.locator(`${row(id)} [aria-label='Test run OSC']`).click();
    await pollUntil(async () => (await page.locator(`${row(id)} .osc-edit`).getAttribute("title")) === "No network destination selected", "no destination error");
  });

  it("places a category button dropped between two rows between those cues on the script", async () => {
    const { page, core } = await openTable(suite);
    const button = await page.locator(".add-cue-button[title='Add Sound Cue']").boundingBox();
    const target = await page.locator(row(CUE_IDS.sx1)).boundingBox();
    await page.mouse.move(button.x + button.width / 2, button.y + button.height / 2);
    await page.mouse.down();
    await page.mouse.move(target.x + 200, target.y + target.height * 0.8, { steps: 8 });
    await pollUntil(async () => (await page.locator(`${row(CUE_IDS.sx1)}[data-drop='after']`).count()) === 1, "no insertion mark after SX 1");
    await page.mouse.up();
    await pollUntil(() => core.show().cues.some((cue) => !known.has(cue.id)), "no cue was added");
    const order = core.show().cues.map((cue) => (known.has(cue.id) ? cue.id : "new"));
    assert.deepEqual(order, [CUE_IDS.lx1, CUE_IDS.sx1, "new", CUE_IDS.lx2, CUE_IDS.sx2, CUE_IDS.lx3]);
    const added = core.show().cues.find((cue) => !known.has(cue.id));
    assert.equal(added.cueCategory, SX);
    assert.equal(added.cuePosition.page, 1);
    assert.ok(added.cuePosition.y < 420, JSON.stringify(added.cuePosition));
    assert.deepEqual(await rowIds(page), core.show().cues.map((cue) => cue.id));
  });

  it("stores a resized column for the user, by pointer and by arrow key", async () => {
    const { page, core } = await openTable(suite);
    const widths = () => userOf(core.show()).viewSettings.tableViewOptions.columnWidths;
    const grip = await page.getByRole("separator", { name: "Resize cueNumber column" }).boundingBox();
    const before = await page.locator("#TableViewHeader [data-column='cueNumber']").boundingBox();
    await page.mouse.move(grip.x + grip.width / 2, grip.y + grip.height / 2);
    await page.mouse.down();
    await page.mouse.move(grip.x + grip.width / 2 + 60, grip.y + grip.height / 2, { steps: 5 });
    await page.mouse.up();
    await pollUntil(() => widths().cueNumber === Math.round(before.width + 60), "the width was never stored");
    assert.equal(Object.keys(widths()).length, 9);
    await page.getByRole("separator", { name: "Resize cueNumber column" }).focus();
    await page.keyboard.press("ArrowLeft");
    await pollUntil(() => widths().cueNumber === Math.round(before.width + 50), "the arrow key never resized");
    const drawn = await page.locator(`${row(CUE_IDS.lx1)} [data-column='cueNumber']`).boundingBox();
    assert.ok(Math.abs(drawn.width - (before.width + 50)) < 1.5, `${drawn.width}`);
  });

  it("shows a duplicate number in the warnings, and Ignore Warning takes it off the badge", async () => {
    const { page, core } = await openTable(suite);
    await page.locator(`${row(CUE_IDS.sx2)} [aria-label='Cue number']`).fill("1");
    await page.locator(`${row(CUE_IDS.sx2)} [aria-label='Cue number']`).press("Enter");
    const badge = page.locator("[aria-label='Warnings'] .bar-badge");
    await pollUntil(async () => (await badge.count()) === 1 && (await badge.textContent()) === "2", "the badge never counted the duplicates");
    await page.getByRole("button", { name: "Warnings" }).click();
    const rowButton = page.locator(`[data-warning-cue='${CUE_IDS.sx1}'] .warnings-cue`);
    assert.match(await rowButton.getAttribute("title"), /^Duplicate cue number with SX1 on Page 4$/);
    await page.locator(`[data-warning-cue='${CUE_IDS.sx1}'] [aria-label='Ignore Warning']`).click();
    await pollUntil(async () => (await badge.textContent()) === "1", "the badge did not drop");
    await pollUntil(() => cueOf(core.show(), CUE_IDS.sx1).ignoredWarningTypes.includes("duplicateCueNumber"), "ignoring never reached the show");
    // The ignored cue goes to the end of the list.
    const listed = await page.locator("[data-warning-cue]").evaluateAll((rows) => rows.map((r) => r.dataset.warningCue));
    assert.deepEqual(listed, [CUE_IDS.sx2, CUE_IDS.sx1]);
  });

  it("in performance mode selects by click, has a Go button per row and follows the selection", async () => {
    const { page, core } = await openTable(suite, { mode: "performanceMode", extra: 90 });
    const performance = () => Object.values(core.session().selectedCuesPerformanceByUsername)[0] ?? [];
    assert.equal(await page.locator("#TableViewHeader [role='columnheader']").allTextContents().then((t) => t.join("|")), "Cue Type|Number|Notes|Description|Page|Extensions|Go");
    assert.ok((await page.locator("[data-row-cue]").count()) < 40, "every row was drawn");
    const area = page.locator("#TableViewScrollView");
    // Scroll far down and click a row: "alwaysFollow" with jump position 0 puts it at the top.
    await area.evaluate((element) => (element.scrollTop = 1500));
    const ids = core.show().cues.map((cue) => cue.id);
    const target = ids[40];
    await page.locator(row(target)).click({ position: { x: 600, y: 20 } });
    await pollUntil(() => performance().join() === target, "the click never selected the row");
    await pollUntil(async () => Math.abs((await area.evaluate((e) => e.scrollTop)) - 40 * 48) < 2, "the table never followed the selection");
    // Go calls the row's cue and moves the selection on.
    await page.getByRole("button", { name: `Go cue ${cueOf(core.show(), ids[45]).cueNumber}`, exact: true }).click();
    await pollUntil(() => core.session().cueStandbyStates[ids[45]] === "complete", "Go never called the cue");
    await pollUntil(() => performance().join() === ids[46], "the selection never moved on");
    await pollUntil(async () => Math.abs((await area.evaluate((e) => e.scrollTop)) - 46 * 48) < 2, "the table never followed GO");
  });

  it("keeps screenshots of both modes in both themes", async () => {
    mkdirSync(outDir, { recursive: true });
    for (const theme of ["light", "dark"]) {
      for (const mode of ["editMode", "performanceMode"]) {
        const { page } = await openTable(suite, { mode, theme, extra: 12, keepTableOptions: true });
        if (mode === "editMode") {
          await page.locator(`${row(CUE_IDS.lx1)} [aria-label='Add Cue Extension']`).click();
          await page.getByRole("button", { name: "Add Flag" }).click();
          await page.getByRole("button", { name: "Add Timer" }).click();
          await page.getByRole("button", { name: "Add Clock" }).click();
          await page.getByRole("button", { name: "Add OSC" }).click();
          await page.keyboard.press("Escape");
        } else {
          await page.locator(row(CUE_IDS.sx1)).click({ position: { x: 500, y: 20 } });
        }
        await page.waitForTimeout(400);
        await page.screenshot({ path: `${outDir}/table-${mode === "editMode" ? "edit" : "performance"}-${theme}.png` });
      }
    }
  });
});

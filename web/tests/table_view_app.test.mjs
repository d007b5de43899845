// The table view in the real application: the script window switches to
// the table, a cue's notes edited there show on the script when it switches
// back and reaches the file on Save, notes with a line break keep it through
// an edit, every extension of a cue can be brought into its strip at the
// columns' first widths, and the table's look is kept as screenshots in both
// themes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { screenshotsInBothThemes } from "./support/screenshots.mjs";

const FIRST_CUE = "0190a1b2-0000-7000-8000-000000000001";
const SECOND_CUE = "0190a1b2-0000-7000-8000-000000000002";
const TWO_LINES = "Line one\nLine two";

// The fixture show with the table at its first widths and zoom; the second
// cue's notes on two lines.
async function tableShow() {
  const file = await fixtureShow({ view: { zoomLevel: 0.75, cueCategoryVisibility: {}, tableViewOptions: { zoomLevel: 1, columnWidths: {} } } });
  file.showFile.cues.find((cue) => cue.id === SECOND_CUE).cueNotes = TWO_LINES;
  return file;
}

describe("the table view in the application", () => {
  let app;
  let show;
  const browser = () => app.browser;
  const click = (selector) => browser().execute((s) => document.querySelector(s)?.click(), selector);
  const switchTo = (label) =>
    browser().execute((text) => [...document.querySelectorAll(".app-bar button")].find((b) => b.textContent.includes(text))?.click(), label);

  before(async () => {
    ({ app, show } = await openShowInApp(await tableShow(), { prefix: "table" }));
  });

  after(async () => {
    await app?.stop();
  });

  it("switches to the table, where an edit shows on the script after switching back and is saved to the file", async () => {
    await switchTo("Switch to Table View");
    await pollUntil(() => browser().execute(() => document.querySelectorAll("#TableViewScrollView [data-row-cue]").length > 0), "the table never showed its rows", 10000);
    const rows = await browser().execute(() => [...document.querySelectorAll("[data-row-cue]")].map((row) => row.dataset.rowCue));
    assert.ok(rows.includes(FIRST_CUE), JSON.stringify(rows));
    await click(`#TableViewRow${FIRST_CUE} [aria-label='Notes']`);
    await browser().execute((id) => {
      const field = document.querySelector(`#TableViewRow${id} [aria-label='Notes']`);
      field.focus();
      field.select();
    }, FIRST_CUE);
    // (WebDriver here drops the second of two equal keys in a row: the text has none.)
    await browser().keys("Fade to black on cue");
    await pollUntil(
      () => browser().execute((id) => document.querySelector(`#TableViewRow${id} [aria-label='Notes']`)?.value, FIRST_CUE).then((v) => v === "Fade to black on cue"),
      "the notes field never took the text",
      5000,
    ).catch(async (error) => {
      const seen = await browser().execute((id) => [document.activeElement?.outerHTML?.slice(0, 200), document.querySelector(`#TableViewRow${id} [aria-label="Notes"]`)?.value], FIRST_CUE);
      throw new Error(`${error.message}: ${JSON.stringify(seen)}`);
    });
    await switchTo("Switch to PDF View");
    await pollUntil(
      () => browser().execute((id) => document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-notes`)?.textContent, FIRST_CUE).then((t) => t === "Fade to black on cue"),
      "the script never showed the edited notes",
      10000,
    );
    assert.equal((await call(browser(), "platform:event.emit_to", { target: WINDOW, event: "SaveShowFile", payload: null })).status, 200);
    const notesInFile = () => JSON.parse(readFileSync(show, "utf8")).showFile.cues.find((cue) => cue.id === FIRST_CUE)?.cueNotes;
    await pollUntil(() => notesInFile() === "Fade to black on cue", "the saved file never held the edit", 15000);
  });

  it("keeps the line break of notes shown and edited in the table", async () => {
    await switchTo("Switch to Table View");
    const field = `#TableViewRow${SECOND_CUE} [aria-label='Notes']`;
    await pollUntil(() => browser().execute((s) => document.querySelector(s) !== null, field), "no notes field", 10000);
    const shown = () =>
      browser().execute((s) => {
        const element = document.querySelector(s);
        return { value: element.value, fits: element.scrollHeight <= element.clientHeight + 1 };
      }, field);
    assert.deepEqual(await shown(), { value: TWO_LINES, fits: true });
    await browser().execute((s) => {
      const element = document.querySelector(s);
      element.focus();
      element.setSelectionRange(element.value.length, element.value.length);
    }, field);
    await browser().keys(" now");
    const stored = async () => (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body.cues.find((cue) => cue.id === SECOND_CUE).cueNotes;
    await pollUntil(async () => (await stored()) === `${TWO_LINES} now`, "the edit never reached the core", 10000).catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await stored())}`);
    });
    await browser().keys("Enter");
    assert.equal(await browser().execute(() => document.activeElement?.getAttribute("aria-label")), null, "Enter did not leave the field");
    assert.equal(await stored(), `${TWO_LINES} now`);
  });

  it("brings each extension of a cue into its strip with the mouse wheel, at the columns' first widths", async () => {
    await switchTo("Switch to Table View");
    const strip = `#TableViewRow${FIRST_CUE} .extension-strip`;
    await pollUntil(() => browser().execute((s) => document.querySelector(s) !== null, strip), "no extension strip", 10000);
    // Which of the strip's pills lie wholly inside it.
    const inView = () =>
      browser().execute((s) => {
        const box = document.querySelector(s).getBoundingClientRect();
        return [...document.querySelectorAll(`${s} .extension-pill`)].map((pill) => {
          const rect = pill.getBoundingClientRect();
          return rect.left >= box.left - 1 && rect.right <= box.right + 1;
        });
      }, strip);
    const kinds = await browser().execute((s) => [...document.querySelectorAll(`${s} .extension-pill`)].map((pill) => pill.dataset.kind), strip);
    assert.deepEqual(kinds, ["flag", "timer", "timer", "osc", "clock"]);
    const seen = new Set();
    for (let turn = 0; turn < 12 && seen.size < kinds.length; turn++) {
      (await inView()).forEach((inside, index) => inside && seen.add(index));
      const box = await browser().execute((s) => document.querySelector(s).getBoundingClientRect().toJSON(), strip);
      await browser().action("wheel").scroll({ x: Math.round(box.left + box.width / 2), y: Math.round(box.top + box.height / 2), deltaX: 0, deltaY: 60, duration: 50 }).perform();
      await new Promise((done) => setTimeout(done, 150));
    }
    assert.deepEqual([...seen].sort(), kinds.map((_, index) => index), `only the pills ${[...seen]} came into view`);
    // The table itself stayed where it was.
    assert.equal(await browser().execute(() => document.getElementById("TableViewScrollView").scrollTop), 0);
  });

  it("keeps screenshots of the table in the light and dark themes", async () => {
    await switchTo("Switch to Table View");
    await pollUntil(() => browser().execute(() => document.querySelector(".table-view") !== null), "no table", 5000);
    await screenshotsInBothThemes(browser(), "table-app");
  });
});

// The table view in the real application: the script window switches to
// the table, a cue's notes edited there show on the script when it switches
// back and reaches the file on Save, and the table's look is kept as
// screenshots in both themes.
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { screenshotsInBothThemes } from "./support/screenshots.mjs";

const FIRST_CUE = "0190a1b2-0000-7000-8000-000000000001";
describe("the table view in the application", () => {
  let app;
  let show;
  const browser = () => app.browser;
  const click = (selector) => browser().execute((s) => document.querySelector(s)?.click(), selector);
  const switchTo = (label) =>
    browser().execute((text) => [...document.querySelectorAll(".app-bar button")].find((b) => b.textContent.includes(text))?.click(), label);

  before(async () => {
    ({ app, show } = await openShowInApp(await fixtureShow({ view: { zoomLevel: 0.75, cueCategoryVisibility: {} } }), { prefix: "table" }));
  });

  after(async () => {
    await app?.stop();
  });

  it("switches to the table, where an edit shows on the script after switching back and is saved to the file", async () => {
    await switchTo("Switch to Table View");
    await pollUntil(() => browser().execute(() => document.querySelectorAll("#TableViewScrollView [data-row-cue]").length > 0), "the table never showed its rows", 10000);
    const rows = await browser().execute(() => [...document.querySelectorAll("[data-row-cue]")].map((row) => row.dataset.rowCue));
    assert.ok(rows.includes(FIRST_CUE), JSON.stringify(rows));
    await click(`#TableViewRow${FIRST_CUE} input[aria-label='Notes']`);
    await browser().execute((id) => {
      const field = document.querySelector(`#TableViewRow${id} input[aria-label='Notes']`);
      field.focus();
      field.select();
    }, FIRST_CUE);
    // (WebDriver here drops the second of two equal keys in a row: the text has none.)
    await browser().keys("Fade to black on cue");
    await pollUntil(
      () => browser().execute((id) => document.querySelector(`#TableViewRow${id} input[aria-label='Notes']`)?.value, FIRST_CUE).then((v) => v === "Fade to black on cue"),
      "the notes field never took the text",
      5000,
    ).catch(async (error) => {
      const seen = await browser().execute((id) => [document.activeElement?.outerHTML?.slice(0, 200), document.querySelector(`#TableViewRow${id} input[aria-label="Notes"]`)?.value], FIRST_CUE);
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

  it("keeps screenshots of the table in the light and dark themes", async () => {
    await switchTo("Switch to Table View");
    await pollUntil(() => browser().execute(() => document.querySelector(".table-view") !== null), "no table", 5000);
    await screenshotsInBothThemes(browser(), "table-app");
  });
});

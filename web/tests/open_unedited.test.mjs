// Opening a show changes nothing the user made: every fixture show, of the
// current schema and of every older one, opened in the real application by
// a user with no settings of their own in it, keeps its plain title past the
// page's load-time writes and the edit notice's delay, and closing it asks
// nothing about unsaved changes. The shows open with a two-page letter-size
// script, on which all their cues lie: a cue the page has to move onto the
// script (the fixtures' own one-page PDF is 200 points square) changes what
// a save writes, and that show is rightly marked edited.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { PDFDocument } from "pdf-lib";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, openTestWindow, startCall } from "./support/core_calls.mjs";
import { showWithoutOscServer } from "./support/show_files.mjs";

const fixtures = fileURLToPath(new URL("../../tests/fixtures/", import.meta.url));
const showsIn = (folder) =>
  readdirSync(join(fixtures, folder))
    .filter((name) => name.endsWith(".shw"))
    .sort()
    .map((name) => join(fixtures, folder, name));
// Past the page's 250 ms edit notice and the ~3 s after which the mark was seen.
const SETTLE_MS = 4000;

async function letterScript(pages) {
  const pdf = await PDFDocument.create();
  for (let n = 0; n < pages; n++) pdf.addPage([612, 792]);
  return Buffer.from(await pdf.save()).toString("base64");
}

const cases = [
  ...["current", "older"].flatMap(showsIn).map((fixture) => ({ fixture, pdf: "letter", edited: false })),
  // Its one cue lies on page 2 of the fixture's one-page script.
  { fixture: join(fixtures, "older/v0_12_4.minimal.shw"), pdf: "own", edited: true },
];

describe("opening a fixture show leaves it unedited", () => {
  let app;
  let folder;
  let anchor;
  const browser = () => app.browser;
  const inAnchor = async (name, args) => {
    await browser().switchToWindow(anchor);
    return call(browser(), name, args);
  };
  const labels = async () =>
    (await inAnchor("platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-"));
  const title = async (label) => (await inAnchor("platform:window.title", { label })).body;
  const dialogs = async () => (await inAnchor("platform:automation.dialogs")).body;
  // A window of the last show that closed may linger a moment: only windows opened since `known` count.
  const windowLabelled = async (label, known) => {
    for (const handle of await browser().getWindowHandles()) {
      if (known.has(handle)) continue;
      await browser().switchToWindow(handle);
      if ((await browser().execute(() => globalThis.__orvelleShell?.label)) === label) return handle;
    }
    throw new Error(`no window ${label}`);
  };

  let letter;
  before(async () => {
    letter = await letterScript(2);
    folder = mkdtempSync(join(tmpdir(), "orvelle-unedited-"));
    app = await startApp({ env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
    // The welcome window stays open throughout, so the application never runs out of windows.
    anchor = await switchToPage(browser(), "/pages/welcome/index.html");
  });

  after(async () => {
    await app?.stop();
  });

  // Each show closes before the next opens, which takes the freed number 1.
  const scriptWindow = "Document:1-Pdf";
  for (const { fixture, pdf, edited } of cases) {
    const outcome = edited ? "marks it edited and closes it after the question" : "keeps it unedited and closes it without a question";
    it(`${outcome}: ${basename(fixture)} with ${pdf === "own" ? "its own script" : "a letter-size script"}`, async () => {
      const show = join(folder, basename(fixture));
      const file = showWithoutOscServer(fixture);
      if (pdf === "letter") file.pdf = letter;
      writeFileSync(show, JSON.stringify(file));
      // Opened from a window of its own, which gives way to the show.
      const opener = await openTestWindow(browser(), "Acknowledgements");
      const known = new Set(await browser().getWindowHandles());
      await browser().switchToWindow(opener);
      await startCall(browser(), "open", "new_window_with_file", { file: show });
      await pollUntil(async () => (await labels()).includes(scriptWindow), `${scriptWindow} never opened`, 30000);
      // An older show says once that saving will update it.
      if (fixture.includes("/older/")) {
        await pollUntil(async () => (await dialogs())[0]?.title === "File Migration", "no migration notice", 15000);
        await inAnchor("platform:automation.answer_dialog", { response: "ok" });
      }
      const page = await windowLabelled(scriptWindow, known);
      await browser().waitUntil(
        () => browser().execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
        { timeout: 30000, timeoutMsg: "the script page never loaded the show" },
      );
      await new Promise((done) => setTimeout(done, SETTLE_MS));
      assert.equal(await title(scriptWindow), edited ? `${basename(show)} - edited` : basename(show));

      await browser().switchToWindow(page);
      // The window may close before the driver hears back from the script that asked it to.
      await startCall(browser(), "close", "platform:window.close").catch((error) => {
        if (!String(error).includes("no such window")) throw error;
      });
      const asked = [];
      await pollUntil(
        async () => {
          // A show in performance mode says so first (whatever its changes).
          const open = await dialogs();
          if (open[0]) {
            asked.push(open[0].title);
            await inAnchor("platform:automation.answer_dialog", { response: "ok" });
          }
          return !(await labels()).some((label) => label.startsWith("Document:1-"));
        },
        `${scriptWindow} did not close`,
        15000,
      );
      assert.deepEqual(
        asked.filter((question) => question !== "Performance Mode"),
        edited ? ["Close File"] : [],
        "closing asked about unsaved changes",
      );
    });
  }
});

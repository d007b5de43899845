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

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, openTestWindow, startCallFromClosingWindow } from "./support/core_calls.mjs";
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
  let letter;
  before(async () => {
    letter = await letterScript(2);
    folder = mkdtempSync(join(tmpdir(), "orvelle-unedited-"));
    app = await startAppIn(folder);
    // The welcome window stays open throughout, so the application never runs out of windows.
    anchor = await switchToPage(browser(), "/pages/welcome/index.html");
  });

  after(async () => {
    await app?.stop();
  });

  // The shows open a batch at a time and share one wait past the edit
  // notice; each batch closes before the next opens. Four at a time keeps
  // the peak low (a script window with its page is ≈ 0.5 GB resident).
  const BATCH = 4;
  const batches = [];
  for (let i = 0; i < cases.length; i += BATCH) batches.push(cases.slice(i, i + BATCH));
  const scriptLabels = async () => (await labels()).filter((label) => /^Document:\d+-Pdf$/.test(label));
  const describeCase = ({ fixture, pdf, edited }) =>
    `${edited ? "marked edited, asked on closing" : "unedited, closed without a question"}: ${basename(fixture)} with ${
      pdf === "own" ? "its own script" : "a letter-size script"
    }`;

  // Opens one show from a window of its own (which gives way to the show); resolves to its script window's label.
  const open = async ({ fixture, pdf }, index) => {
    const show = join(folder, `${index}-${basename(fixture)}`);
    const file = showWithoutOscServer(fixture);
    if (pdf === "letter") file.pdf = letter;
    writeFileSync(show, JSON.stringify(file));
    const before = new Set(await scriptLabels());
    const opener = await openTestWindow(browser(), "Acknowledgements");
    await browser().switchToWindow(opener);
    await startCallFromClosingWindow(browser(), "open", "new_window_with_file", { file: show });
    let label;
    await pollUntil(
      async () => {
        label = (await scriptLabels()).find((l) => !before.has(l));
        return label !== undefined;
      },
      `${basename(show)} never opened its script window`,
      30000,
    );
    // An older show says once that saving will update it.
    if (fixture.includes("/older/")) {
      await pollUntil(async () => (await dialogs())[0]?.title === "File Migration", `no migration notice for ${basename(show)}`, 15000);
      await inAnchor("platform:automation.answer_dialog", { response: "ok" });
    }
    return { show, label };
  };

  // A window of the last batch may linger a moment after closing: only windows opened since `known` count.
  const waitForShow = async (label, known) => {
    for (const handle of await browser().getWindowHandles()) {
      if (known.has(handle)) continue;
      await browser().switchToWindow(handle);
      if ((await browser().execute(() => globalThis.__orvelleShell?.label)) !== label) continue;
      await browser().waitUntil(
        () => browser().execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
        { timeout: 30000, timeoutMsg: `the script page of ${label} never loaded the show` },
      );
      return handle;
    }
    throw new Error(`no window ${label}`);
  };

  // Closes a script window, answering what it asks; resolves to the questions other than performance mode's.
  const close = async (label, handle) => {
    await browser().switchToWindow(handle);
    await startCallFromClosingWindow(browser(), "close", "platform:window.close");
    const asked = [];
    const prefix = label.replace(/-Pdf$/, "-");
    await pollUntil(
      async () => {
        const open = await dialogs();
        if (open[0]) {
          asked.push(open[0].title);
          await inAnchor("platform:automation.answer_dialog", { response: "ok" });
        }
        return !(await labels()).some((l) => l.startsWith(prefix));
      },
      `${label} did not close`,
      15000,
    );
    // A show in performance mode says so first (whatever its changes).
    return asked.filter((question) => question !== "Performance Mode");
  };

  batches.forEach((batch, number) => {
    it(`opens shows ${number * BATCH + 1}–${number * BATCH + batch.length} of ${cases.length}: ${batch
      .map(({ fixture }) => basename(fixture))
      .join(", ")}`, async () => {
      const known = new Set(await browser().getWindowHandles());
      const opened = [];
      for (const [i, entry] of batch.entries()) opened.push({ ...entry, ...(await open(entry, number * BATCH + i)) });
      for (const entry of opened) entry.handle = await waitForShow(entry.label, known);
      await new Promise((done) => setTimeout(done, SETTLE_MS));
      const failures = [];
      for (const entry of opened) {
        const expected = entry.edited ? `${basename(entry.show)} - edited` : basename(entry.show);
        const shown = await title(entry.label);
        if (shown !== expected) failures.push(`${describeCase(entry)}: title ${JSON.stringify(shown)}`);
      }
      for (const entry of opened) {
        const asked = await close(entry.label, entry.handle);
        const expected = entry.edited ? ["Close File"] : [];
        if (JSON.stringify(asked) !== JSON.stringify(expected)) failures.push(`${describeCase(entry)}: closing asked ${JSON.stringify(asked)}`);
      }
      assert.deepEqual(failures, []);
    });
  });
});

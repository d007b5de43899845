// Importing a script in the real application: the welcome page's "New File
// from PDF" opens the import dialog, whose file picker loads a text PDF that
// becomes a show unchanged; a PDF named on the command line opens the dialog
// with the file loaded; creating the document optimises a scan and opens a
// new show around the smaller PDF; cancelling in the middle of the
// optimisation leaves no show and no import job behind.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { screenshot } from "./support/screenshots.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";

const makeScan = fileURLToPath(new URL("../../bench/pdf_import/make_scan.py", import.meta.url));
const WELCOME = "/pages/welcome/index.html";
const SCRIPT_PAGE = "/pages/orvelle/index.html";

// A scanned script: `copies` x 3 pages of 2500 x 3300 scans, each page its
// own image (copies of one PDF joined by qpdf keep their images apart).
function scannedScript(folder, name, copies) {
  const three = join(folder, "three.pdf");
  execFileSync("/usr/bin/python3", [makeScan, three, "3", "2500", "3300"]);
  const parts = [];
  for (let i = 0; i < copies; i++) {
    parts.push(join(folder, `part-${i}.pdf`));
    copyFileSync(three, parts[i]);
  }
  const path = join(folder, name);
  execFileSync("qpdf", ["--empty", "--pages", ...parts, "--", path]);
  for (const part of [three, ...parts]) rmSync(part);
  return path;
}

// Switches to the page's window; windows closing meanwhile (the welcome
// window giving way to a show) only mean another look.
async function switchWhenThere(browser, pagePath, timeoutMs) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    try {
      return await switchToPage(browser, pagePath, Math.max(1000, deadline - Date.now()));
    } catch (error) {
      if (Date.now() > deadline || !/no such window/.test(String(error))) throw error;
    }
  }
}

const dialogText = (browser) =>
  browser.execute(() => document.querySelector(".pdf-import-modal")?.textContent ?? null);

// Presses a button of the dialog by its text or accessible name.
const press = (browser, name) =>
  browser.execute((label) => {
    const button = [...document.querySelectorAll(".pdf-import-modal button")].find(
      (b) => b.textContent.trim() === label || b.getAttribute("aria-label") === label,
    );
    if (!button) throw new Error(`no button ${label}`);
    button.click();
  }, name);

function startWith(folder, pdf) {
  return startAppIn(folder, pdf ? [pdf] : []);
}

async function waitForLoadedDialog(browser, fileName) {
  await switchToPage(browser, WELCOME, 30000);
  await pollUntil(async () => {
    const text = await dialogText(browser);
    return text?.includes(fileName) && text.includes("0 words") && text.includes("likely a scanned script");
  }, "the import dialog never showed the loaded scan");
}

// "New File from PDF" on the welcome page, then the file picker of the
// dialog's drop zone answered with `path`.
async function pickThroughWelcome(browser, path) {
  await switchToPage(browser, WELCOME, 30000);
  // Pressed again while nothing opens: the page hears its own event only
  // once its listener is registered with the core, a moment after it shows.
  await pollUntil(
    () =>
      browser.execute(() => {
        const text = document.querySelector(".pdf-import-modal")?.textContent ?? "";
        if (text.includes("Drag and drop your PDF script here")) return true;
        [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "New File from PDF")?.click();
        return false;
      }),
    "New File from PDF did not open the import dialog",
  );
  await browser.execute(() => document.querySelector(".pdf-import-modal [role='button']")?.click());
  const dialogs = async () => (await call(browser, "platform:automation.dialogs")).body;
  await pollUntil(async () => (await dialogs()).length === 1, "the drop zone opened no file picker");
  assert.deepEqual(await dialogs(), [
    { kind: "open", title: "Pick a PDF or SHW file for your show's script", message: "", parent: "Welcome" },
  ]);
  await call(browser, "platform:automation.answer_dialog", { response: "accept", path });
}

const windowLabels = async (browser) =>
  (await call(browser, "platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-")).sort();

// The show's PDF as the page loads it (the mixed form: JSON, then the bytes).
async function showPdf(browser) {
  const base64 = await browser.executeAsync((done) => {
    fetch("/__ipc/get_document_pdf", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
      .then((res) => res.arrayBuffer())
      .then((buffer) => {
        const view = new DataView(buffer);
        const jsonLength = view.getUint32(0, true);
        const start = 4 + jsonLength + 8;
        const bytes = new Uint8Array(buffer, start, Number(view.getBigUint64(4 + jsonLength, true)));
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode(...bytes.subarray(i, i + 0x8000));
        done(btoa(text));
      })
      .catch((error) => done(`error: ${error}`));
  });
  assert.ok(!base64.startsWith("error"), base64);
  return Buffer.from(base64, "base64");
}

describe("New File from PDF on the welcome page, with a text script", () => {
  let app;
  let folder;
  let pdf;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-pdf-import-"));
    pdf = join(folder, "Tempest.pdf");
    writeFileSync(pdf, await textScriptPdf());
    app = await startWith(folder, null);
  });

  after(async () => {
    await app?.stop();
    if (!process.env.ORVELLE_KEEP_TEST_FILES) rmSync(folder, { recursive: true, force: true });
  });

  it("opens the dialog, loads the picked file with its scan and no warning, and makes a show of it unchanged", async () => {
    const { browser } = app;
    await pickThroughWelcome(browser, pdf);
    await pollUntil(
      async () => /Tempest\.pdf.*5 pages · \d+ words/.test((await dialogText(browser)) ?? ""),
      "the picked file was not loaded and scanned",
    );
    assert.doesNotMatch(await dialogText(browser), /scanned script/);

    await press(browser, "Create Document");
    await switchWhenThere(browser, SCRIPT_PAGE, 60000);
    await pollUntil(
      async () => JSON.stringify(await windowLabels(browser)) === JSON.stringify(["Document:1-Pdf"]),
      "the welcome window did not give way to the new show",
    );
    assert.equal((await call(browser, "platform:window.title", { label: "Document:1-Pdf" })).body, "Tempest - unsaved");
    assert.ok((await showPdf(browser)).equals(readFileSync(pdf)), "the text script's PDF was changed");
  });

  it("the new show's settings name its one destination \"Device 1\"", async () => {
    const { browser } = app;
    await switchWhenThere(browser, SCRIPT_PAGE, 30000);
    await pollUntil(() => browser.execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);
    // The page listens for menu events only once its shell is up, which may
    // be a moment after the app bar shows: ask again while no settings show.
    // (The event toggles the settings, so never while they may be opening.)
    let asked = 0;
    await pollUntil(
      async () => {
        if (await browser.execute(() => document.querySelector(".settings-card, .settings-section-list, .settings-rail-button") !== null)) return true;
        if (Date.now() - asked > 2000) {
          asked = Date.now();
          await call(browser, "platform:event.emit_to", { target: "Document:1-Pdf", event: "OpenPreferences", payload: null });
        }
        return false;
      },
      "the settings never opened",
      30000,
    );
    await pollUntil(
      () =>
        browser.execute(() => {
          const entry = [...document.querySelectorAll(".settings-section-list [data-section], .settings-rail-button")].find(
            (element) => (element.dataset.section ?? element.getAttribute("aria-label")) === "Networking",
          );
          entry?.click();
          return document.querySelector(".network-send") !== null;
        }),
      "the settings never showed Networking",
    );
    const names = await browser.execute(() => [...document.querySelectorAll(".network-send input[aria-label='Name']")].map((input) => input.value));
    assert.deepEqual(names, ["Device 1"]);
    await browser.keys("Escape");
  });
});

describe("a scanned script named on the command line becomes a new show", () => {
  let app;
  let folder;
  let pdf;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-pdf-import-"));
    pdf = scannedScript(folder, "Storm Scan.PDF", 1);
    app = await startWith(folder, pdf);
  });

  after(async () => {
    await app?.stop();
    if (!process.env.ORVELLE_KEEP_TEST_FILES) rmSync(folder, { recursive: true, force: true });
  });

  it("opens the import dialog with the file loaded, its scan and the image warning, in both themes", async () => {
    const { browser } = app;
    await waitForLoadedDialog(browser, "Storm Scan.PDF");
    const text = await dialogText(browser);
    assert.match(text, /New Document/);
    assert.match(text, /3 pages · 0 words/);
    await screenshot(browser, "pdf-import-dialog-light.png");
    assert.equal((await call(browser, "set_theme_value", { systemTheme: "dark" })).status, 200);
    await pollUntil(
      () => browser.execute(() => document.querySelector(".app-shell")?.dataset.theme === "dark"),
      "the page never turned dark",
    );
    await screenshot(browser, "pdf-import-dialog-dark.png");
    await call(browser, "set_theme_value", { systemTheme: "light" });
  });

  it("optimises the scan and opens the new show around the smaller PDF, with the four categories", async () => {
    const { browser } = app;
    await press(browser, "Create Document");
    await switchWhenThere(browser, SCRIPT_PAGE, 60000);
    await pollUntil(
      async () => JSON.stringify(await windowLabels(browser)) === JSON.stringify(["Document:1-Pdf"]),
      "the welcome window did not give way to the new show",
    );
    const title = (await call(browser, "platform:window.title", { label: "Document:1-Pdf" })).body;
    assert.equal(title, "Storm Scan - unsaved");

    const shown = join(folder, "shown.pdf");
    writeFileSync(shown, await showPdf(browser));
    assert.ok(statSync(shown).size < statSync(pdf).size / 2, "the show's PDF was not optimised");
    execFileSync("qpdf", ["--check", shown]);
    const images = execFileSync("pdfimages", ["-list", shown], { encoding: "utf8" });
    const sizes = images
      .split("\n")
      .slice(2)
      .filter((line) => line.trim())
      .map((line) => line.trim().split(/\s+/).slice(3, 5).join("x"));
    assert.deepEqual(sizes, ["1212x1600", "1212x1600", "1212x1600"]);

    const show = await call(browser, "get_crdt_root_state_command", { docKind: "show" });
    assert.equal(show.status, 200, JSON.stringify(show.body));
    assert.deepEqual(
      show.body.cueCategories.map((c) => `${c.fullName} ${c.shortHand}`),
      ["Lighting LX", "Sound SX", "Audio Visual AV", "Stage Management SM"],
    );
    await browser.pause(1500); // the viewer draws the first page
    await screenshot(browser, "pdf-import-new-show.png");
  });
});

// After a confirmed cancel the welcome window alone must be open. When it is
// not, says which went wrong: the import went on and opened its show, or
// the window went another way.
async function expectOnlyTheWelcomeWindow(browser) {
  let labels;
  try {
    labels = await windowLabels(browser);
  } catch (error) {
    if (!/no such window/.test(String(error))) throw error;
    const handles = await browser.getWindowHandles();
    await browser.switchToWindow(handles[handles.length - 1]);
    labels = await windowLabels(browser);
  }
  const shows = labels.filter((label) => label.startsWith("Document:"));
  assert.ok(
    shows.length === 0,
    `the import went on after the confirmed cancel and opened its show (windows: ${labels.join(", ")})`,
  );
  assert.deepEqual(labels, ["Welcome"], `no show was opened, but the welcome window is gone (windows: ${labels.join(", ")})`);
  for (const id of ["pdf-import-0", "pdf-import-1", "pdf-import-2"]) {
    const bytes = await call(browser, "get_pdf_import_bytes", { importJobId: id }).catch(() => ({ status: 200 }));
    assert.equal(bytes.status, 400, `${id} is still held`);
    assert.equal(bytes.body, "PDF import job not found or already consumed");
  }
}

const optimisationDone = (browser) =>
  browser.execute(
    () =>
      [...document.querySelectorAll(".pdf-import-row")].find((row) => row.textContent.includes("Optimizing PDF images"))
        ?.dataset.status === "done",
  );

describe("cancelling an import while its images are optimised", () => {
  let app;
  let folder;
  let shortScan;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-pdf-import-"));
    const pdf = scannedScript(folder, "Long Scan.pdf", 20);
    shortScan = scannedScript(folder, "Short Scan.pdf", 2);
    app = await startWith(folder, pdf);
  });

  after(async () => {
    await app?.stop();
    if (!process.env.ORVELLE_KEEP_TEST_FILES) rmSync(folder, { recursive: true, force: true });
  });

  it("stops the optimisation, makes no show and keeps no import job", async () => {
    const { browser } = app;
    await waitForLoadedDialog(browser, "Long Scan.pdf");
    // In the page, so that nothing waits on a round trip: start, and once
    // the first images are done, ask to cancel.
    const progress = await browser.executeAsync((done) => {
      const button = (label) =>
        [...document.querySelectorAll(".pdf-import-modal button")].find((b) => b.textContent.trim() === label);
      button("Create Document").click();
      const started = Date.now();
      const wait = () => {
        const bar = document.querySelector("progress[aria-label='Optimizing PDF images'][value]");
        if (bar && Number(bar.value) > 0) {
          document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
          requestAnimationFrame(() => done(Number(bar.value)));
        } else if (Date.now() - started > 30000) done(-1);
        else requestAnimationFrame(wait);
      };
      wait();
    });
    assert.ok(progress > 0 && progress < 1, `the optimisation was not under way (${progress})`);
    assert.match(await dialogText(browser), /Cancel import\?PDF Import process will be stopped/);
    await screenshot(browser, "pdf-import-cancel-confirmation.png");
    await press(browser, "Cancel import");
    await pollUntil(async () => (await dialogText(browser)) === null, "the dialog did not close");

    // Long enough for an optimisation that was not stopped to finish and
    // open its show.
    await browser.pause(8000);
    await expectOnlyTheWelcomeWindow(browser);
  });

  // The race of a slow answer: the question is asked while images are being
  // optimised and answered only after the last one is done. The welcome
  // window the first cancel left takes the next import.
  it("makes no show when the cancel is confirmed after the last images are done: the import waits for the answer", async () => {
    const { browser } = app;
    await pickThroughWelcome(browser, shortScan);
    await pollUntil(async () => {
      const text = await dialogText(browser);
      return text?.includes("Short Scan.pdf") && text.includes("likely a scanned script");
    }, "the picked scan was not loaded");
    await browser.execute(() => {
      [...document.querySelectorAll(".pdf-import-modal button")].find((b) => b.textContent.trim() === "Create Document").click();
      document.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }));
    });
    // A window gone meanwhile means the import did not wait: said below.
    let gone = false;
    const doneOrGone = () =>
      optimisationDone(browser).catch((error) => {
        if (!/no such window/.test(String(error))) throw error;
        return (gone = true);
      });
    await pollUntil(doneOrGone, "the optimisation did not finish under the open question", 60000);
    if (gone) await expectOnlyTheWelcomeWindow(browser);
    assert.match(await dialogText(browser), /Cancel import\?/);
    await screenshot(browser, "pdf-import-cancel-after-optimisation.png");
    await press(browser, "Cancel import");
    await pollUntil(async () => (await dialogText(browser)) === null, "the dialog did not close");
    await browser.pause(3000);
    await expectOnlyTheWelcomeWindow(browser);
  });
});

// Show documents in the real application: a show given at launch opens in
// its script window, an open file is focused instead of opened again, a show
// that cannot be read opens nothing, a save
// writes what the page sent, a save the system does not permit asks for
// folder access, and closing the last window of an edited show asks first.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, openTestWindow, settled, startCall, startCallFromClosingWindow } from "./support/core_calls.mjs";
import { fixtureRecord, SCRIPT_PAGE } from "./support/fixture_show.mjs";

// A file manager stand-in: the desktop's handler for folders writes each
// folder it is asked to show to a file, outside the show's folder.
function folderHandlerIn(folder) {
  const shown = join(mkdtempSync(join(tmpdir(), "orvelle-folders-")), "shown.txt");
  const handler = join(folder, "data", "show-folder.sh");
  mkdirSync(join(folder, "data", "applications"), { recursive: true });
  mkdirSync(join(folder, "config"), { recursive: true });
  writeFileSync(handler, `#!/bin/sh\necho "$1" >> '${shown}'\n`, { mode: 0o755 });
  writeFileSync(
    join(folder, "data", "applications", "orvelle-test-folders.desktop"),
    `[Desktop Entry]\nType=Application\nName=Folders\nExec=${handler} %u\nMimeType=inode/directory;\n`,
  );
  writeFileSync(join(folder, "config", "mimeapps.list"), "[Default Applications]\ninode/directory=orvelle-test-folders.desktop\n");
  // The desktop may hand over the folder as a file URL or as its path.
  const asPath = (line) => decodeURIComponent(line.replace(/^file:\/\//, ""));
  return { shown: () => (existsSync(shown) ? readFileSync(shown, "utf8").trim().split("\n").map(asPath) : []) };
}

describe("show documents in the application", () => {
  let app;
  let folder;
  let storm;
  let other;
  let script;
  let folderHandler;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-documents-"));
    storm = join(folder, "Storm.shw");
    other = join(folder, "Other.shw");
    const file = fixtureRecord({ oscServer: false });
    for (const path of [storm, other]) writeFileSync(path, JSON.stringify(file));
    folderHandler = folderHandlerIn(folder);
    app = await startAppIn(folder, [storm]);
    script = await switchToPage(app.browser, SCRIPT_PAGE, 30000);
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
      { timeout: 30000, timeoutMsg: "the script page never loaded the show" },
    );
  });

  after(async () => {
    await app?.stop();
  });

  const from = async (handle, name, args) => {
    await app.browser.switchToWindow(handle);
    return call(app.browser, name, args);
  };
  // WebDriver may add a blank browsing context of its own ("Automation-…").
  const labels = async () =>
    (await from(script, "platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-")).sort();
  const title = async (label) => (await from(script, "platform:window.title", { label })).body;
  const dialogs = async () => (await from(script, "platform:automation.dialogs")).body;
  const waitFor = (check, message) => pollUntil(check, message, 15000);
  const windowLabelled = async (label) => {
    for (const handle of await app.browser.getWindowHandles()) {
      await app.browser.switchToWindow(handle);
      if ((await app.browser.execute(() => globalThis.__orvelleShell?.label)) === label) return handle;
    }
    throw new Error(`no window ${label}`);
  };

  it("opens a show given at launch in its script window, titled with its name", async () => {
    assert.deepEqual(await labels(), ["Document:1-Pdf"]);
    assert.equal(await title("Document:1-Pdf"), "Storm.shw");
  });

  it("focuses an open file instead of opening it again, and opens another under the next number", async () => {
    // The welcome page's recent-file list opens files this way.
    const welcome = await openTestWindow(app.browser, "Welcome");
    const again = await from(welcome, "new_window_with_file", { file: join(folder, ".", "Storm.shw") });
    assert.equal(again.status, 200, JSON.stringify(again.body));
    assert.deepEqual(await labels(), ["Document:1-Pdf", "Welcome"]);

    // Not awaited: the calling window may be gone before the answer.
    await app.browser.switchToWindow(welcome);
    await startCallFromClosingWindow(app.browser, "open-other", "new_window_with_file", { file: other });
    // The welcome window closes once a document has opened from it.
    await waitFor(
      async () => JSON.stringify(await labels()) === JSON.stringify(["Document:1-Pdf", "Document:2-Pdf"]),
      "the second show did not open in place of the welcome window",
    );
    assert.equal(await title("Document:2-Pdf"), "Other.shw");
  });

  it("opens no window for a show it cannot read, and keeps no page it started loading for it", async () => {
    // The script window's page starts loading while the file is read.
    const broken = join(folder, "Broken.shw");
    writeFileSync(broken, "{ not a show");
    const opened = await from(script, "new_window_with_file", { file: broken });
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    await waitFor(async () => (await dialogs())[0]?.title === "File Parse Error", "the file's error was not shown");
    await from(script, "platform:automation.answer_dialog", { response: "ok" });
    await waitFor(async () => (await dialogs()).length === 0, "the message stayed open");
    assert.deepEqual(await labels(), ["Document:1-Pdf", "Document:2-Pdf"]);
    const pages = [];
    for (const handle of await app.browser.getWindowHandles()) {
      await app.browser.switchToWindow(handle);
      pages.push(await app.browser.execute(() => globalThis.__orvelleShell?.label ?? null));
    }
    assert.ok(!pages.includes("Document:3-Pdf"), `a page of the unread show is left: ${JSON.stringify(pages)}`);
  });

  it("saves the show the page sends; the file reads back with it, saved only when the core holds nothing newer", async () => {
    const state = await from(script, "get_crdt_root_state_command", { docKind: "show" });
    assert.equal(state.status, 200, JSON.stringify(state.body));
    const pdf = [...Buffer.from("%PDF-1.4\n%%EOF\n")];
    const fileNotes = () => JSON.parse(readFileSync(storm, "utf8")).showFile.cues[0].cueNotes;

    // A show the core's replica does not hold is written, but the document stays edited.
    const changed = structuredClone(state.body);
    changed.cues[0].cueNotes = "saved from the page";
    const first = await from(script, "save_showfile_command", { showFile: changed, pdfData: pdf });
    assert.equal(first.status, 200, JSON.stringify(first.body));
    await waitFor(() => fileNotes() === "saved from the page", "the file never held the page's show");
    await waitFor(async () => (await title("Document:1-Pdf")) === "Storm.shw - edited", "the title never said edited");

    const second = await from(script, "save_showfile_command", { showFile: state.body, pdfData: pdf });
    assert.equal(second.status, 200, JSON.stringify(second.body));
    await waitFor(() => fileNotes() === state.body.cues[0].cueNotes, "the second save was not written");
    await waitFor(async () => (await title("Document:1-Pdf")) === "Storm.shw", "the saved title did not come back");
  });

  it("asks for folder access when the system does not permit writing into the show's folder", async () => {
    const state = await from(script, "get_crdt_root_state_command", { docKind: "show" });
    const pdf = [...Buffer.from("%PDF-1.4\n%%EOF\n")];
    const before = readFileSync(storm);
    // Immutable, the folder refuses new files even to the superuser (EPERM).
    execFileSync("chattr", ["+i", folder]);
    try {
      for (const [response, opened] of [
        ["cancel", []],
        ["ok", [folder]],
      ]) {
        const saved = await from(script, "save_showfile_command", { showFile: state.body, pdfData: pdf });
        assert.equal(saved.status, 400, JSON.stringify(saved.body));
        await waitFor(async () => (await dialogs()).length === 1, "no folder access question");
        assert.deepEqual(await dialogs(), [
          {
            kind: "message",
            title: "Folder Access Required",
            message:
              "Orvelle is unable to save the file due to a permissions error.\n\nCheck that Orvelle has access to your " +
              "selected folder in System Settings > Privacy & Security > Files & Folders, or try saving to a different folder.",
            parent: "Document:1-Pdf",
          },
        ]);
        await from(script, "platform:automation.answer_dialog", { response });
        await waitFor(async () => (await dialogs()).length === 0, "the question stayed open");
        // "Not Now" opens nothing; "Open System Settings" shows the folder.
        if (opened.length) await waitFor(() => folderHandler.shown().length === opened.length, "the folder was not shown");
        await new Promise((done) => setTimeout(done, 500));
        assert.deepEqual(folderHandler.shown(), opened);
      }
    } finally {
      execFileSync("chattr", ["-i", folder]);
    }
    assert.deepEqual(readFileSync(storm), before, "the show file changed");
  });

  it("asks before closing the last window of an edited show; Cancel keeps it open", async () => {
    const second = await windowLabelled("Document:2-Pdf");
    assert.equal((await from(second, "mark_document_edited_command")).status, 200);
    await waitFor(async () => (await title("Document:2-Pdf")) === "Other.shw - edited", "the title never said edited");

    // The show is in performance mode: that is asked first, then the unsaved changes.
    const answerNext = async (title, response) => {
      await waitFor(async () => (await dialogs())[0]?.title === title, `no "${title}" question`);
      await from(script, "platform:automation.answer_dialog", { response });
    };
    for (const [answer, stays] of [
      ["cancel", true],
      ["ok", false],
    ]) {
      await app.browser.switchToWindow(second);
      await startCall(app.browser, `close-${answer}`, "platform:window.close");
      await answerNext("Performance Mode", "ok");
      await answerNext("Close File", answer);
      if (stays) {
        await app.browser.switchToWindow(second);
        assert.equal((await settled(app.browser, `close-${answer}`)).status, 200);
        await waitFor(async () => (await dialogs()).length === 0, "the question stayed open");
        assert.deepEqual(await labels(), ["Document:1-Pdf", "Document:2-Pdf"]);
        assert.equal(await title("Document:2-Pdf"), "Other.shw - edited");
      } else {
        await waitFor(async () => !(await labels()).includes("Document:2-Pdf"), "the show did not close");
      }
    }
    assert.deepEqual(await labels(), ["Document:1-Pdf"]);
  });
});

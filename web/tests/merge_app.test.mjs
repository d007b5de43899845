// One merge in the real application: the script window's "Merge Show Files"
// menu item opens the merge dialog, the native picker chooses an older-schema
// show file, which the core reads and lifts, and the merged show reaches the
// core's replica (a merge that replaces a cue of the show first, taken back
// with one Undo). Keeps screenshots of the dialog in both themes. Then the
// show's cues go through the system clipboard, back into the show and into
// a second show, and the other cue dialogs of the window are photographed in
// both themes.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { copyFileSync, mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { pollUntil } from "./support/app_suite.mjs";
import { call, openTestWindow, startCallFromClosingWindow } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

const older = fileURLToPath(new URL("../../tests/fixtures/older/v0_9_5.shw", import.meta.url));
const LX1 = "0190a1b2-0000-7000-8000-000000000001";

describe("merging a show file in the application", () => {
  let app;
  let other;
  let folder;
  const browser = () => app.browser;
  const modal = () => browser().execute(() => document.querySelector(".fullscreen-modal")?.dataset.modal ?? null);

  before(async () => {
    ({ app, folder } = await openShowInApp(await fixtureShow({ oscServer: false }), { prefix: "merge", waitForPdf: false }));
    other = join(folder, "Old Tour.shw");
    copyFileSync(older, other);
    await browser().setWindowRect(0, 0, 1400, 900);
    await pollUntil(() => browser().execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null), "no replica", 30000);
  });

  // With two edited shows open the session's end can wait on the
  // application; after a while the test ends what it started, by id.
  after(async () => {
    if (!app) return;
    const stopped = app.stop().then(() => true);
    const waited = new Promise((done) => setTimeout(() => done(false), 20000));
    if (await Promise.race([stopped, waited])) return;
    let children = [];
    try {
      children = execFileSync("pgrep", ["-P", String(app.driverPid)], { encoding: "utf8" }).trim().split("\n").filter(Boolean).map(Number);
    } catch {
      // no child left
    }
    for (const pid of [...children, app.driverPid]) {
      try {
        process.kill(pid);
      } catch {
        // already gone
      }
    }
  });

  const shoot = async (name) => {
    await browser().executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    await new Promise((done) => setTimeout(done, 300));
    mkdirSync(outDir, { recursive: true });
    writeFileSync(join(outDir, name), await pageScreenshot(browser()));
  };
  const focusWindow = (title) => {
    const id = execFileSync("xdotool", ["search", "--name", `^${title}`]).toString().trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    return id;
  };
  const pressKeys = async (id, ...keys) => {
    for (const key of keys) {
      execFileSync("xdotool", ["key", "--window", id, key]);
      await new Promise((done) => setTimeout(done, 400));
    }
  };
  const setTheme = async (theme) => {
    assert.equal((await call(browser(), "set_theme_value", { systemTheme: theme })).status, 200);
    await pollUntil(() => browser().execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme`);
  };
  const click = (selector, text) =>
    browser().execute(
      (s, t) => {
        const element = [...document.querySelectorAll(s)].find((e) => t === null || e.textContent === t);
        element?.click();
        return element !== undefined;
      },
      selector,
      text ?? null,
    );

  it("takes a merge that replaced a cue back with one Undo, leaving the edit made before it", async () => {
    await pollUntil(() => browser().execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);
    // Window places are kept as the window settles and are no step of the edit history.
    const withoutWindowPlaces = (body) => JSON.parse(JSON.stringify(body, (key, value) => (key === "documentWindowStates" ? undefined : value)));
    const show = async () => withoutWindowPlaces((await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body);
    // LX 1, with its flag, timers, OSC message, clock and highlight; the older show has an LX 1 too.
    const lighting = (await show()).cues.find((cue) => cue.id === LX1);
    assert.equal(lighting.cueNumber, "1");
    const untouched = await show();
    // An ordinary edit, a while before the merge: its own step in the history.
    const notes = `.cue-slot[data-cue-id="${LX1}"] .cue-notes`;
    await pollUntil(() => browser().execute((s) => document.querySelector(s) !== null, notes), "LX 1 was never drawn", 30000);
    await browser().execute((s) => document.querySelector(s).click(), notes);
    await pollUntil(() => browser().execute(() => document.activeElement?.classList.contains("cue-editor-notes") === true), "the notes never took the focus");
    // One key over the selected notes: one change (steps typed within a second of each other merge).
    await browser().keys("X");
    await browser().keys("Escape");
    await pollUntil(async () => (await show()).cues.find((cue) => cue.id === lighting.id)?.cueNotes === "X", "the edit never reached the core", 10000);
    await new Promise((done) => setTimeout(done, 1500));
    const edited = await show();

    // "All" with every category on "Favor Incoming": the incoming LX 1 takes the place of this show's.
    const chosen = await call(browser(), "platform:automation.choose_menu_item", { label: WINDOW, id: `Document:Merge:${WINDOW}` });
    assert.equal(chosen.status, 200, JSON.stringify(chosen.body));
    await pollUntil(async () => (await modal()) === "merge", "the merge dialog never opened");
    assert.ok(await click(".merge-drop-area"));
    await pollUntil(async () => (await call(browser(), "platform:automation.dialogs")).body.length === 1, "no file picker");
    assert.equal((await call(browser(), "platform:automation.answer_dialog", { response: "accept", path: other })).status, 200);
    await pollUntil(async () => (await browser().execute(() => document.querySelectorAll(".merge-row-label").length)) > 0, "the older show never arrived", 15000);
    assert.ok(await click(".merge-section[aria-label='Merge Cue Categories:'] button", "All"));
    assert.ok(await click(".modal-button", "Merge"));
    await pollUntil(async () => (await modal()) === null, "the dialog stayed open");
    await pollUntil(async () => !(await show()).cues.some((cue) => cue.id === lighting.id), "the merge never replaced LX 1", 10000);

    const undo = () => call(browser(), "platform:automation.emit_to_document", { document: 1, event: "Undo", payload: null });
    await undo();
    await pollUntil(async () => JSON.stringify(await show()) === JSON.stringify(edited), "one Undo did not give the show back as it was before the merge", 10000).catch(async (error) => {
      assert.deepEqual(await show(), edited, error.message);
    });
    await undo();
    await pollUntil(async () => JSON.stringify(await show()) === JSON.stringify(untouched), "the edit before the merge was not a step of its own", 10000).catch(async (error) => {
      assert.deepEqual(await show(), untouched, error.message);
    });
  });

  it("opens from the menu, reads an older show through the picker and merges its categories", async () => {
    // The page listens to its menu events once its shell is up.
    await pollUntil(() => browser().execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);
    const chosen = await call(browser(), "platform:automation.choose_menu_item", { label: WINDOW, id: `Document:Merge:${WINDOW}` });
    assert.equal(chosen.status, 200, JSON.stringify(chosen.body));
    await pollUntil(async () => (await modal()) === "merge", "the merge dialog never opened");
    await shoot("merge-dialog-empty-light.png");

    assert.ok(await click(".merge-drop-area"));
    await pollUntil(async () => (await call(browser(), "platform:automation.dialogs")).body.length === 1, "no file picker");
    const answered = await call(browser(), "platform:automation.answer_dialog", { response: "accept", path: other });
    assert.equal(answered.status, 200, JSON.stringify(answered.body));
    const rowLabels = () => browser().execute(() => [...document.querySelectorAll(".merge-row-label")].map((row) => row.textContent));
    await pollUntil(async () => (await rowLabels()).includes("Lighting"), "the older show never arrived", 15000);
    assert.deepEqual((await rowLabels()).slice(0, 2), ["Lighting", "Sound"]);

    assert.ok(await click(".merge-section[aria-label='Merge Cue Categories:'] button", "All"));
    await shoot("merge-dialog-light.png");
    await setTheme("dark");
    await shoot("merge-dialog-dark.png");
    await setTheme("light");

    const before = (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    assert.ok(await click(".modal-button", "Merge"));
    await pollUntil(async () => (await modal()) === null, "the dialog stayed open");
    const notes = async () => (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body.cues.map((cue) => cue.cueNotes);
    await pollUntil(async () => (await notes()).includes("Note 3"), "the merged cues never reached the core", 10000);
    const after = (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    // Both categories conflict by name: they keep their ids and take the incoming colours.
    assert.deepEqual(after.cueCategories.map((c) => c.id), before.cueCategories.map((c) => c.id));
    assert.equal(after.cueCategories.find((c) => c.fullName === "Lighting").color, "#f5b342");
    for (const note of ["Note 1", "Note 2", "Note 3", "Note 4"]) assert.ok((await notes()).includes(note), note);
    await shoot("merge-merged-light.png");
  });

  it("copies every cue to the system clipboard and pastes them back as new cues", async () => {
    const show = async () => (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    const before = await show();
    const id = focusWindow("Storm\\.shw");
    await browser().execute(() => document.activeElement?.blur());
    await pressKeys(id, "ctrl+a", "ctrl+c", "ctrl+v");
    await pollUntil(async () => (await show()).cues.length === before.cues.length * 2, "the pasted cues never arrived", 10000);
    const after = await show();
    const notes = (cues) => cues.map((cue) => cue.cueNotes ?? "").sort();
    const known = new Set(before.cues.map((cue) => cue.id));
    assert.deepEqual(notes(after.cues.filter((cue) => !known.has(cue.id))), notes(before.cues));
  });

  it("shows the renumber, file summary and paste dialogs in both themes", async () => {
    const show = (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    const lighting = show.cueCategories.find((category) => category.fullName === "Lighting").id;
    const emit = async (event, payload = null) =>
      assert.equal((await call(browser(), "platform:automation.emit_to_document", { document: 1, event, payload })).status, 200);
    const closeDialog = async () => {
      await browser().keys("Escape");
      await pollUntil(async () => (await modal()) === null, "the dialog stayed open");
    };
    const qlabLine = (n) => [n, `Cue ${n}`, "", "00:00.000", "00:02.000", "00:00.000", "", "", "Fade"].join("\t");
    const pasteText = (text) =>
      browser().execute((t) => {
        const data = new DataTransfer();
        data.setData("text/plain", t);
        document.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
      }, text);
    const dialogs = [
      ["renumber", () => emit("OpenRenumberCuesInCategory", lighting), "renumberCuesInCategory"],
      ["file-summary", () => emit("OpenAboutShowFile"), "aboutShowFile"],
      ["qlab-paste", () => pasteText([qlabLine("20"), qlabLine("21")].join("\n")), "importQlab"],
      ["choose-category", () => pasteText(JSON.stringify([{ ...show.cues[0], cueCategory: "Pyro" }])), "pasteCues"],
    ];
    for (const theme of ["light", "dark"]) {
      await setTheme(theme);
      for (const [name, open, kind] of dialogs) {
        await open();
        await pollUntil(async () => (await modal()) === kind, `${name} never opened`);
        await shoot(`cue-dialog-${name}-${theme}.png`);
        await closeDialog();
      }
    }
    await setTheme("light");
  });

  it("pastes the copied cues into a second show, whose categories of the same names have other ids", async () => {
    const copied = (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    const second = join(folder, "Second.shw");
    const file = await fixtureShow({ oscServer: false, view: { cueCategoryVisibility: {} } });
    file.showFile.cues = [];
    file.showFile.cueCategories = file.showFile.cueCategories.map((category, k) => ({ ...category, id: `0190eeee-0000-7000-8000-00000000000${k}` }));
    writeFileSync(second, JSON.stringify(file));
    // Opened as the welcome window would: the window asking closes once the show is open.
    await browser().switchToWindow(await openTestWindow(browser(), "Opener"));
    await startCallFromClosingWindow(browser(), "open-second", "new_window_with_file", { file: second });
    const label = () => browser().execute(() => globalThis.__orvelleShell?.label);
    // Switches to the window of that label; false while there is none.
    const switchTo = async (wanted) => {
      for (const handle of await browser().getWindowHandles()) {
        // A window may still be on its way, or gone, when listed.
        const here = await browser()
          .switchToWindow(handle)
          .then(label)
          .catch(() => undefined);
        if (here === wanted) return true;
      }
      return false;
    };
    await pollUntil(() => switchTo("Document:2-Pdf"), "the second show never opened", 30000);
    await pollUntil(() => browser().execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);

    assert.ok(await switchTo(WINDOW));
    await pressKeys(focusWindow("Storm\\.shw"), "ctrl+a", "ctrl+c");
    assert.ok(await switchTo("Document:2-Pdf"));
    await browser().execute(() => document.activeElement?.blur());
    await pressKeys(focusWindow("Second\\.shw"), "ctrl+v");
    const pasted = async () => (await call(browser(), "get_crdt_root_state_command", { docKind: "show" })).body;
    await pollUntil(async () => (await pasted()).cues.length === copied.cues.length, "the cues never reached the second show", 10000);
    const show = await pasted();
    const nameOf = (s, id) => s.cueCategories.find((category) => category.id === id)?.fullName;
    const byNumber = (s) => s.cues.map((cue) => `${nameOf(s, cue.cueCategory)} ${cue.cueNumber} ${cue.cueNotes ?? ""}`).sort();
    assert.deepEqual(byNumber(show), byNumber(copied));
  });
});

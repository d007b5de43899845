// The page's replica in two real windows of one show, kept in step through
// the core: the script and widgets pages load the show, an edit in one
// window reaches the other, an update lost on its way to the core is
// repaired by the next version-vector exchange, and undo in a window takes
// back only that window's own edit.
import assert from "node:assert/strict";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { call } from "./support/core_calls.mjs";
import { harnessScript, wasmDir } from "./support/replica_harness.mjs";
import { showWithoutOscServer } from "./support/show_files.mjs";

const showFixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const FIRST = "0190a1b2-0000-7000-8000-000000000001";
const SECOND = "0190a1b2-0000-7000-8000-000000000002";
const SCRIPT_PAGE = "/pages/orvelle/index.html";
const WIDGETS_PAGE = "/pages/widgets/index.html";
// Version vectors go every 10 s; a repair needs one exchange plus the way back.
const VERSION_EXCHANGE_MS = 10000;
const EXCHANGE_TIMEOUT_MS = VERSION_EXCHANGE_MS + 15000;

const wasmBase64 = (name) => readFileSync(join(wasmDir, `${name}.wasm`)).toString("base64");

// A window of document 1 showing a blank page of our origin with the replica started in it.
async function startReplicaIn(browser, handle, script, wasm) {
  await browser.switchToWindow(handle);
  const here = new URL(await browser.getUrl());
  if (!here.pathname.startsWith("/__automation/blank.html")) await browser.url(new URL("/__automation/blank.html", here).href);
  await browser.execute(script);
  const failure = await browser.executeAsync(
    (modules, done) =>
      globalThis.__replicaHarness.start(modules).then(
        () => done(null),
        (error) => done(String(error)),
      ),
    wasm,
  );
  assert.equal(failure, null);
  await browser.waitUntil(() => browser.execute(() => globalThis.__replicaHarness.ready()), {
    timeout: 15000,
    timeoutMsg: "the replica never loaded the core's snapshots",
  });
}

function windowOf(app, handle) {
  const { browser } = app;
  const run = async (fn, ...args) => {
    await browser.switchToWindow(handle);
    return browser.execute(fn, ...args);
  };
  return {
    cue: async (id) => (await run(() => globalThis.__replicaHarness.cues())).find((cue) => cue.id === id),
    sent: () => run(() => globalThis.__replicaHarness.sent()),
    setCueNote: (id, note) => run((i, n) => globalThis.__replicaHarness.setCueNote(i, n), id, note),
    dropNextShowUpdate: () => run(() => globalThis.__replicaHarness.dropNextShowUpdate()),
    undo: async () => {
      await browser.switchToWindow(handle);
      await browser.executeAsync((done) => globalThis.__replicaHarness.undo().then(() => done(null)));
    },
  };
}

// Whether a document page has loaded the core's documents into its replica,
// and the failure it shows then, if any.
async function pageState(browser, handle) {
  await browser.switchToWindow(handle);
  const loaded = await browser
    .waitUntil(() => browser.execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null), {
      timeout: 15000,
      interval: 100,
    })
    .then(
      () => true,
      () => false,
    );
  const failure = await browser.execute(() => document.querySelector(".failure-popup")?.textContent ?? null);
  return { loaded, failure };
}

async function noteBecomes(app, page, id, note, timeout, what) {
  await app.browser.waitUntil(async () => (await page.cue(id))?.cueNotes === note, {
    timeout,
    interval: 100,
    timeoutMsg: `${what}: the note of ${id} never became ${JSON.stringify(note)}`,
  });
}

describe("the page's replica in two windows of one show", () => {
  let app;
  let script;
  let widgets;
  // Each window's own page, before the harness took over.
  let pages;

  before(async () => {
    const folder = mkdtempSync(join(tmpdir(), "orvelle-replica-"));
    const show = join(folder, "Storm.shw");
    writeFileSync(show, JSON.stringify(showWithoutOscServer(showFixture)));
    app = await startAppIn(folder, [show]);
    const { browser } = app;
    const scriptHandle = await switchToPage(browser, SCRIPT_PAGE, 30000);
    // The show's widgets window, opened as its script window would.
    const opened = await call(browser, "open_widgets_window_command");
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    const widgetsHandle = await switchToPage(browser, WIDGETS_PAGE, 15000);
    pages = { script: await pageState(browser, scriptHandle), widgets: await pageState(browser, widgetsHandle) };
    const code = await harnessScript();
    const wasm = { common: wasmBase64("orvelle_common_wasm"), crdt: wasmBase64("orvelle_crdt_wasm") };
    await startReplicaIn(browser, scriptHandle, code, wasm);
    await startReplicaIn(browser, widgetsHandle, code, wasm);
    script = windowOf(app, scriptHandle);
    widgets = windowOf(app, widgetsHandle);
  });

  after(async () => {
    await app?.stop();
  });

  it("the script and widgets pages load the show's documents from the core without a failure", async () => {
    const loaded = { loaded: true, failure: null };
    assert.deepEqual(pages, { script: loaded, widgets: loaded });
  });

  it("both windows start from the show file", async () => {
    for (const page of [script, widgets]) assert.equal((await page.cue(FIRST))?.cueNotes, 'Slow fade, "warm"');
  });

  it("an edit in one window appears in the other, in either direction", async () => {
    for (const [from, to, note] of [
      [script, widgets, "from the script"],
      [widgets, script, "from the widgets"],
    ]) {
      await from.setCueNote(SECOND, note);
      await noteBecomes(app, to, SECOND, note, 10000, "the other window");
    }
  });

  it("a show update lost on its way to the core arrives with the next version-vector exchange", async () => {
    await script.dropNextShowUpdate();
    const sentBefore = (await script.sent()).length;
    await script.setCueNote(FIRST, "lost once");
    await app.browser.waitUntil(async () => (await script.sent()).slice(sentBefore).some((sent) => sent.dropped), {
      timeout: 5000,
      timeoutMsg: "the update was never sent",
    });
    // The core never had it, so the other window cannot have it yet.
    assert.equal((await widgets.cue(FIRST))?.cueNotes, 'Slow fade, "warm"');
    await noteBecomes(app, widgets, FIRST, "lost once", EXCHANGE_TIMEOUT_MS, "after the repair");
    const sent = (await script.sent()).slice(sentBefore);
    const lost = sent.findIndex((entry) => entry.dropped);
    const exchange = sent.findIndex((entry, at) => at > lost && entry.command === "sync_crdt_vv_command");
    const repaired = sent.findIndex(
      (entry, at) => at > exchange && entry.command === "process_internal_crdt_event_command" && entry.docKind === "show",
    );
    const commands = JSON.stringify(sent.map((entry) => entry.command));
    assert.ok(exchange > lost, `no version vector went after the loss: ${commands}`);
    assert.ok(repaired > exchange, `no repair followed the exchange: ${commands}`);
  });

  it("undo in a window takes back only that window's own edit, in both windows", async () => {
    const before = (await script.cue(FIRST))?.cueNotes;
    await script.setCueNote(FIRST, "script's edit");
    await noteBecomes(app, widgets, FIRST, "script's edit", 10000, "the widgets window");
    await widgets.setCueNote(SECOND, "widgets' edit");
    await noteBecomes(app, script, SECOND, "widgets' edit", 10000, "the script window");
    await script.undo();
    for (const page of [script, widgets]) {
      await noteBecomes(app, page, FIRST, before, 10000, "after undo");
      assert.equal((await page.cue(SECOND))?.cueNotes, "widgets' edit");
    }
  });
});

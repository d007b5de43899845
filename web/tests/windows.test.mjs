// Windows and native dialogs of the real application: global windows open
// once and come to the front (with and without a window manager), the help
// window keeps its last place, an auxiliary window that cannot be brought
// forward is reported, dialog answers return to the caller, links go to the
// desktop's handler.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { appPerSuite } from "./support/app_suite.mjs";
import { call, deliveries, listenIn, openTestWindow, settled, startCall } from "./support/core_calls.mjs";
import { desktops, windowManagerPerSuite } from "./support/window_manager.mjs";

// A desktop entry that handles mailto: and https: links by writing the link
// to a file, so that the hand-over to the desktop can be observed.
function linkHandlerHome() {
  const home = mkdtempSync(join(tmpdir(), "orvelle-links-"));
  const opened = join(home, "opened.txt");
  const handler = join(home, "handler.sh");
  writeFileSync(handler, `#!/bin/sh\necho "$1" >> '${opened}'\n`, { mode: 0o755 });
  mkdirSync(join(home, "data/applications"), { recursive: true });
  writeFileSync(
    join(home, "data/applications/orvelle-test-links.desktop"),
    `[Desktop Entry]\nType=Application\nName=Test links\nExec=${handler} %u\n` +
      "MimeType=x-scheme-handler/mailto;x-scheme-handler/https;\n",
  );
  writeFileSync(
    join(home, "data/applications/mimeapps.list"),
    "[Default Applications]\nx-scheme-handler/mailto=orvelle-test-links.desktop\n" +
      "x-scheme-handler/https=orvelle-test-links.desktop\n",
  );
  return { env: { XDG_DATA_HOME: join(home, "data"), XDG_CONFIG_HOME: join(home, "config") }, opened };
}

async function waitFor(browser, check, message) {
  await browser.waitUntil(check, { timeout: 10000, interval: 100, timeoutMsg: message });
}

describe("dialogs", () => {
  const suite = appPerSuite();

  const openDialogs = async () => (await call(suite.app.browser, "platform:automation.dialogs")).body;

  it("returns the user's answer to the caller once the dialog is answered", async () => {
    const { browser } = suite.app;
    for (const [key, answer] of [
      ["Return", true],
      ["Escape", false],
    ]) {
      await startCall(browser, key, "platform:dialog.message", {
        title: "Delete File",
        message: "Delete <b>Hamlet.shw</b>?",
        kind: "warning",
        okLabel: "Delete",
        cancelLabel: "Keep",
      });
      await waitFor(browser, async () => (await openDialogs()).length === 1, "the dialog never opened");
      assert.deepEqual(await openDialogs(), [
        { kind: "message", title: "Delete File", message: "Delete <b>Hamlet.shw</b>?", parent: "Welcome" },
      ]);
      assert.deepEqual((await browser.execute((k) => window.__calls[k], key)), { pending: true });
      // A real key press on the native dialog, as a user would answer it.
      const [id] = execFileSync("xdotool", ["search", "--name", "^Delete File$"]).toString().trim().split("\n");
      execFileSync("xdotool", ["windowfocus", "--sync", id]);
      execFileSync("xdotool", ["key", "--clearmodifiers", key]);
      assert.deepEqual(await settled(browser, key), { status: 200, body: answer });
      await waitFor(browser, async () => (await openDialogs()).length === 0, "the dialog stayed open");
    }
  });

  it("shows the error report without waiting for it", async () => {
    const { browser } = suite.app;
    assert.deepEqual(await call(browser, "report_error", { message: "Cue category 7 was not found." }), {
      status: 200,
      body: null,
    });
    await waitFor(browser, async () => (await openDialogs()).length === 1, "no report dialog");
    assert.deepEqual(await openDialogs(), [
      {
        kind: "message",
        title: "Unexpected error",
        message: "Please report this error to support@orvelle.example: Cue category 7 was not found.",
        parent: "Welcome",
      },
    ]);
    await call(browser, "platform:automation.answer_dialog", { response: "ok" });
    await waitFor(browser, async () => (await openDialogs()).length === 0, "the report dialog stayed open");
  });

  it("answers a save picker with the chosen path, or null when cancelled", async () => {
    const { browser } = suite.app;
    const folder = mkdtempSync(join(tmpdir(), "orvelle-save-"));
    await startCall(browser, "save", "platform:dialog.save", {
      title: "Export Cue List",
      defaultPath: "cues.csv",
      filters: [{ name: "CSV", extensions: ["csv"] }],
    });
    await waitFor(browser, async () => (await openDialogs()).length === 1, "no save dialog");
    assert.equal((await openDialogs())[0].kind, "save");
    await call(browser, "platform:automation.answer_dialog", { response: "accept", path: join(folder, "cues.csv") });
    assert.deepEqual(await settled(browser, "save"), { status: 200, body: join(folder, "cues.csv") });
    // The chosen place may now be written; another place asks the user first.
    const written = await call(browser, "save_string", { string: "1,Go\n", filePath: join(folder, "cues.csv") });
    assert.equal(written.status, 200, JSON.stringify(written.body));
    assert.equal(readFileSync(join(folder, "cues.csv"), "utf8"), "1,Go\n");
    await startCall(browser, "elsewhere", "save_string", { string: "x", filePath: join(folder, "other.csv") });
    await waitFor(browser, async () => (await openDialogs()).length === 1, "no save dialog for a place not chosen");
    await call(browser, "platform:automation.answer_dialog", { response: "cancel" });
    assert.deepEqual(await settled(browser, "elsewhere"), { status: 200, body: null });
    assert.equal(existsSync(join(folder, "other.csv")), false);

    await startCall(browser, "cancelled", "platform:dialog.save", { title: "Export" });
    await waitFor(browser, async () => (await openDialogs()).length === 1, "no save dialog");
    await call(browser, "platform:automation.answer_dialog", { response: "cancel" });
    assert.deepEqual(await settled(browser, "cancelled"), { status: 200, body: null });
  });
});

// Also under a window manager: one may keep a window from taking the focus.
for (const desktop of desktops) {
  describe(`global windows and links ${desktop.name}`, () => {
    windowManagerPerSuite(desktop.manager);
    let app;
    let links;
    before(async () => {
      links = linkHandlerHome();
      app = await startApp({ env: links.env });
      await switchToPage(app.browser, "/pages/welcome/index.html");
    });
    after(async () => {
      await app?.stop();
    });

    // WebDriver may add a blank browsing context of its own ("Automation-…").
    const labels = async () =>
      (await call(app.browser, "platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-")).sort();
    const focused = async (label) => (await call(app.browser, "platform:window.is_focused", { label })).body;

    it("opens the help and About windows once each and brings them to the front", async () => {
      const { browser } = app;
      const watcher = await openTestWindow(browser, "Document:9-Pdf");
      await listenIn(browser, watcher, [{ event: "OpenDocumentation", handler: 1, target: null }]);
      await switchToPage(browser, "/pages/welcome/index.html");

      assert.equal((await call(browser, "open_acknowledgements_window_command")).status, 200);
      assert.equal((await call(browser, "open_documentation_window_command", { documentationType: "OscApi" })).status, 200);
      await waitFor(browser, () => focused("Documentation"), "the help window did not come to the front");
      assert.equal((await call(browser, "open_acknowledgements_window_command")).status, 200);
      await waitFor(browser, () => focused("Acknowledgements"), "the About window did not come to the front");
      assert.equal((await call(browser, "open_documentation_window_command", { documentationType: "Cues" })).status, 200);
      await waitFor(browser, () => focused("Documentation"), "the help window did not come to the front again");
      assert.deepEqual(await labels(), ["Acknowledgements", "Document:9-Pdf", "Documentation", "Welcome"]);

      // The open help window is asked to turn to the page instead of reloading.
      await waitFor(browser, async () => (await deliveries(browser, watcher)).length === 1, "no OpenDocumentation");
      assert.deepEqual(await deliveries(browser, watcher), [{ name: "OpenDocumentation", payload: "Cues", ids: [1] }]);
      await switchToPage(browser, "/pages/welcome/index.html");
      const title = await call(browser, "platform:window.title", { label: "Acknowledgements" });
      assert.equal(title.body, "Orvelle - Acknowledgements & Legal");
    });

    it("opens a document's auxiliary window once, and none from a global window", async () => {
      const { browser } = app;
      const script = await openTestWindow(browser, "Document:4-Pdf");
      await browser.switchToWindow(script);
      assert.deepEqual(await call(browser, "open_osc_log_window_command"), { status: 200, body: null });
      assert.deepEqual(await call(browser, "open_osc_log_window_command"), { status: 200, body: null });
      assert.deepEqual(await call(browser, "open_outgoing_osc_log_window_command"), { status: 200, body: null });
      const all = await labels();
      assert.equal(all.filter((l) => l === "Document:4-OscLog").length, 1);
      assert.ok(all.includes("Document:4-OutgoingOscLog"));
      assert.equal((await call(browser, "platform:window.title", { label: "Document:4-OscLog" })).body, "OSC Log");
      await waitFor(browser, () => focused("Document:4-OutgoingOscLog"), "the new window is not in front");
      // A close request of an auxiliary window without a document closes it.
      await call(browser, "platform:window.close", { label: "Document:4-OscLog" });
      await waitFor(browser, async () => !(await labels()).includes("Document:4-OscLog"), "the window stayed open");
    });

    it("keeps the help window's last place when it closes right after a move", async () => {
      const { browser } = app;
      await switchToPage(browser, "/pages/welcome/index.html");
      assert.equal((await call(browser, "open_documentation_window_command")).status, 200);
      const xidOf = async (label) => (await call(browser, "platform:automation.window_parts", { label })).body.xid;
      const settingsFile = join(links.env.XDG_CONFIG_HOME, "org.orvelle.Orvelle", "orvelle-settings.json");
      const stored = () => JSON.parse(readFileSync(settingsFile, "utf8")).documentation_window_geometry;
      for (const [x, y] of [[210, 120], [260, 150]]) {
        // Each time a new window, built anew with the place stored at the last close.
        execFileSync("xdotool", ["windowmove", "--sync", String(await xidOf("Documentation")), String(x), String(y)]);
        const place = (await call(browser, "platform:window.outer_position", { label: "Documentation" })).body;
        const size = (await call(browser, "platform:window.outer_size", { label: "Documentation" })).body;
        const scale = (await call(browser, "platform:window.scale_factor", { label: "Documentation" })).body;
        // Closed well within the 250 ms after which a move alone is written.
        await call(browser, "platform:window.close", { label: "Documentation" });
        await waitFor(browser, async () => !(await labels()).includes("Documentation"), "the help window stayed open");
        assert.deepEqual(stored(), {
          x: place.x / scale, y: place.y / scale, width: size.width / scale, height: size.height / scale,
        });
        assert.equal((await call(browser, "open_documentation_window_command")).status, 200);
      }
      await call(browser, "platform:window.close", { label: "Documentation" });
    });

    it(
      "says so when an auxiliary window that is open cannot be brought to the front",
      { skip: !desktop.manager && "without a window manager every window takes the focus it is given" },
      async () => {
        const { browser } = app;
        const script = await openTestWindow(browser, "Document:5-Pdf");
        await browser.switchToWindow(script);
        assert.deepEqual(await call(browser, "open_widgets_window_command"), { status: 200, body: null });
        await call(browser, "platform:automation.accept_focus", { label: "Document:5-Widgets", accept: false });
        // The focus goes to the script window; the widgets window may not take it back.
        const { xid } = (await call(browser, "platform:automation.window_parts", { label: "Document:5-Pdf" })).body;
        execFileSync("xdotool", ["windowactivate", "--sync", String(xid)]);
        await waitFor(browser, async () => !(await focused("Document:5-Widgets")), "the widgets window kept the focus");
        assert.deepEqual(await call(browser, "open_widgets_window_command"), { status: 200, body: null });
        const openDialogs = async () => (await call(browser, "platform:automation.dialogs")).body;
        await waitFor(browser, async () => (await openDialogs()).length === 1, "nothing said the window could not come forward");
        assert.deepEqual(await openDialogs(), [
          {
            kind: "message",
            title: "Unexpected error",
            message:
              "Error, it seems there is a widgets window already open but unable to be focused: the window did not take the focus",
            parent: "Document:5-Pdf",
          },
        ]);
        await call(browser, "platform:automation.answer_dialog", { response: "ok" });
        assert.equal((await labels()).filter((l) => l === "Document:5-Widgets").length, 1);
        await call(browser, "platform:window.close", { label: "Document:5-Widgets" });
      },
    );

    it("hands web and mail links to the desktop and refuses other schemes", async () => {
      const { browser } = app;
      await switchToPage(browser, "/pages/welcome/index.html");
      for (const url of ["mailto:sm@theatre.example", "https://orvelle.example/help"]) {
        assert.deepEqual(await call(browser, "open_external_url_command", { url }), { status: 200, body: null });
      }
      assert.deepEqual(await call(browser, "open_external_url_command", { url: "file:///etc/hostname" }), {
        status: 400,
        body: "Only http, https, and mailto links can be opened",
      });
      await waitFor(browser, async () => existsSync(links.opened) &&
        readFileSync(links.opened, "utf8").trim().split("\n").length === 2, "the desktop's handler was not called");
      assert.deepEqual(readFileSync(links.opened, "utf8").trim().split("\n").sort(), [
        "https://orvelle.example/help",
        "mailto:sm@theatre.example",
      ]);
    });
  });
}

describe("window events", () => {
  const suite = appPerSuite();

  const xWindow = (title) =>
    execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]).toString().trim().split("\n")[0];
  const names = async (browser, handle) => (await deliveries(browser, handle)).map((d) => d.name);

  it("tells a page when its own window moves or changes size, with real geometry, and every page when the theme turns", async () => {
    const { browser } = suite.app;
    const windows = { "Document:6-Pdf": await openTestWindow(browser, "Document:6-Pdf") };
    windows["Document:7-Pdf"] = await openTestWindow(browser, "Document:7-Pdf");
    for (const [label, handle] of Object.entries(windows)) {
      await listenIn(browser, handle, [
        { event: "window:moved", handler: 1, target: label },
        { event: "window:resized", handler: 2, target: label },
        { event: "window:theme-changed", handler: 3, target: label },
      ]);
    }

    await browser.switchToWindow(windows["Document:6-Pdf"]);
    assert.deepEqual(await browser.execute(() => window.__orvelleShell), { label: "Document:6-Pdf", platform: "linux" });

    // Moved and resized twice: the page hears both, and the queries answer
    // with the real geometry (the second place and size differ from the
    // first by exactly what the window was moved and grown by).
    const mine = windows["Document:6-Pdf"];
    const geometry = async () => ({
      place: (await call(browser, "platform:window.outer_position")).body,
      size: (await call(browser, "platform:window.inner_size")).body,
    });
    const seen = [];
    for (const [x, y, width, height] of [[130, 90, 700, 500], [180, 130, 800, 620]]) {
      await listenIn(browser, mine, [
        { event: "window:moved", handler: 1, target: "Document:6-Pdf" },
        { event: "window:resized", handler: 2, target: "Document:6-Pdf" },
      ]);
      const id = xWindow("Document:6-Pdf");
      execFileSync("xdotool", ["windowmove", "--sync", id, String(x), String(y)]);
      execFileSync("xdotool", ["windowsize", "--sync", id, String(width), String(height)]);
      await waitFor(browser, async () => {
        const got = await names(browser, mine);
        return got.includes("window:moved") && got.includes("window:resized");
      }, "the page did not hear that its window moved and changed size");
      seen.push(await geometry());
    }
    const scale = (await call(browser, "platform:window.scale_factor")).body;
    assert.deepEqual(
      {
        dx: seen[1].place.x - seen[0].place.x, dy: seen[1].place.y - seen[0].place.y,
        dw: seen[1].size.width - seen[0].size.width, dh: seen[1].size.height - seen[0].size.height,
      },
      { dx: 50 * scale, dy: 40 * scale, dw: 100 * scale, dh: 120 * scale },
      JSON.stringify(seen),
    );
    await listenIn(browser, mine, [{ event: "window:theme-changed", handler: 3, target: "Document:6-Pdf" }]);

    // Which theme the desktop starts with does not matter: both turns are heard.
    for (const theme of ["dark", "light"]) {
      assert.equal((await call(browser, "set_theme_value", { systemTheme: theme })).status, 200);
    }
    for (const [label, handle] of Object.entries(windows)) {
      await waitFor(browser, async () => (await deliveries(browser, handle))
        .some((d) => d.name === "window:theme-changed" && d.payload === "light"), `${label} did not hear the theme`);
    }
    const heard = await deliveries(browser, windows["Document:7-Pdf"]);
    assert.ok(heard.every((d) => d.name === "window:theme-changed"), `the other window heard ${JSON.stringify(heard)}`);
  });
});

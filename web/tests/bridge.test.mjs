// The command bridge and the event bus in the real application under a
// virtual display, driven through WebDriver.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { call, deliveries, listenIn, openTestWindow } from "./support/core_calls.mjs";

describe("page commands", () => {
  let app;
  before(async () => {
    app = await startApp();
    await switchToPage(app.browser, "/pages/welcome/index.html");
  });
  after(async () => {
    await app?.stop();
  });

  it("answers unknown names and bad arguments with the dispatcher's texts", async () => {
    const { browser } = app;
    const cases = [
      ["is_debug", { anything: 1 }, 200, false],
      ["Is_debug", {}, 400, "Command Is_debug not found"],
      ["is_debug ", {}, 400, "Command is_debug  not found"],
      ["open_external_url_command", {}, 400,
        "invalid args `url` for command `open_external_url_command`: command open_external_url_command missing required key url"],
      ["open_external_url_command", { url: null }, 400,
        "invalid args `url` for command `open_external_url_command`: invalid type: null, expected a string"],
      ["open_external_url_command", { url: "file:///etc/passwd" }, 400, "Only http, https, and mailto links can be opened"],
      ["open_external_url_command", { url: "HTTPS://example.org" }, 400, "Only http, https, and mailto links can be opened"],
      ["open_documentation_window_command", { documentationType: "Nope" }, 400, null],
      ["open_widgets_window_command", {}, 400, "Window does not have an associated document ID"],
    ];
    for (const [name, args, status, body] of cases) {
      const answer = await call(browser, name, args);
      assert.equal(answer.status, status, `${name} ${JSON.stringify(args)}`);
      if (body !== null) assert.deepEqual(answer.body, body, name);
    }
    const enumAnswer = await call(browser, "open_documentation_window_command", { documentationType: "Nope" });
    assert.match(enumAnswer.body, /^invalid args `documentationType` for command `open_documentation_window_command`: unknown variant `Nope`, expected one of `Overview`/);
  });

  it("refuses a raw-bytes body for a command with keys, and a malformed mixed body", async () => {
    const { browser } = app;
    const answers = await browser.executeAsync((done) => {
      const post = (type, body) =>
        fetch("/__ipc/report_error", { method: "POST", headers: { "Content-Type": type }, body }).then(async (r) => [
          r.status,
          await r.json(),
        ]);
      Promise.all([
        post("application/octet-stream", new Uint8Array([1, 2, 3])),
        post("application/x-orvelle-mixed", new Uint8Array([200, 0, 0, 0, 123])),
        post("application/json", "[".repeat(5000)),
      ]).then(done);
    });
    assert.deepEqual(answers, [
      [400, "invalid args `message` for command `report_error`: command report_error expected a value for key message but the IPC call used a bytes payload"],
      [400, "Malformed request body: JSON length beyond the body"],
      [400, "Malformed request body: JSON nested too deeply"],
    ]);
  });

  it("answers window queries about the calling window and refuses what pages may not call", async () => {
    const { browser } = app;
    assert.deepEqual(await call(browser, "platform:window.is_maximized"), { status: 200, body: false });
    assert.deepEqual(await call(browser, "platform:window.is_decorated"), { status: 200, body: false });
    assert.deepEqual(await call(browser, "platform:window.activity_name"), { status: 200, body: null });
    const size = await call(browser, "platform:window.inner_size");
    assert.ok(size.body.width >= 850 && size.body.height >= 540, JSON.stringify(size.body));
    const monitors = await call(browser, "platform:window.available_monitors");
    assert.equal(monitors.body.length, 1);
    assert.deepEqual(monitors.body[0].size, { width: 1600, height: 900 });
    const labels = await call(browser, "platform:window.get_all_windows");
    assert.ok(labels.body.includes("Welcome"));
    for (const refused of ["platform:window.set_title", "platform:fs.read_file", "platform:window.bogus"]) {
      assert.deepEqual(await call(browser, refused), { status: 400, body: `Pages may not call ${refused}` });
    }
  });
});

describe("events", () => {
  let app;
  let windows;
  before(async () => {
    app = await startApp();
    const { browser } = app;
    await switchToPage(browser, "/pages/welcome/index.html");
    windows = {};
    for (const label of ["Document:1-Pdf", "Document:1-Widgets", "Document:2-Pdf"]) {
      windows[label] = await openTestWindow(browser, label);
    }
    for (const [label, handle] of Object.entries(windows)) {
      await listenIn(browser, handle, [
        { event: "ServerStatusUpdate", handler: 1, target: label },
        { event: "RecentFilesChange", handler: 2, target: null },
        { event: "Sentinel", handler: 3, target: null },
        { event: "Message", handler: 4, target: label },
      ]);
    }
  });
  after(async () => {
    await app?.stop();
  });

  // Sends `send` from the first window, then a sentinel to everyone; once
  // every window has the sentinel, nothing more of the first send can come.
  async function received(send) {
    const { browser } = app;
    const first = Object.values(windows)[0];
    for (const handle of Object.values(windows)) {
      await browser.switchToWindow(handle);
      await browser.execute(() => {
        window.__got = [];
      });
    }
    await browser.switchToWindow(first);
    const sent = await send(browser);
    assert.equal(sent.status, 200, JSON.stringify(sent.body));
    await call(browser, "platform:event.emit", { event: "Sentinel", payload: null });
    const result = {};
    for (const [label, handle] of Object.entries(windows)) {
      await browser.switchToWindow(handle);
      await browser.waitUntil(async () => (await browser.execute(() => window.__got.some((d) => d.name === "Sentinel"))), {
        timeout: 10000,
      });
      result[label] = (await deliveries(browser, handle)).filter((d) => d.name !== "Sentinel");
    }
    return result;
  }

  it("reaches the windows of one document and no other", async () => {
    const got = await received((browser) =>
      call(browser, "platform:automation.emit_to_document", { document: 1, event: "ServerStatusUpdate", payload: true }),
    );
    assert.deepEqual(got["Document:1-Pdf"], [{ name: "ServerStatusUpdate", payload: true, ids: [1] }]);
    assert.deepEqual(got["Document:1-Widgets"], [{ name: "ServerStatusUpdate", payload: true, ids: [1] }]);
    assert.deepEqual(got["Document:2-Pdf"], []);
  });

  it("reaches one window, and every listener of an event sent to all", async () => {
    const toOne = await received((browser) =>
      call(browser, "platform:event.emit_to", { target: "Document:2-Pdf", event: "Message", payload: "hello" }),
    );
    assert.deepEqual(toOne["Document:2-Pdf"], [{ name: "Message", payload: "hello", ids: [4] }]);
    assert.deepEqual(toOne["Document:1-Pdf"], []);
    assert.deepEqual(toOne["Document:1-Widgets"], []);

    const recent = [{ path: "/shows/a.shw", status: "missing" }];
    const toAll = await received((browser) =>
      call(browser, "platform:event.emit", { event: "RecentFilesChange", payload: recent }),
    );
    for (const label of Object.keys(windows)) {
      assert.deepEqual(toAll[label], [{ name: "RecentFilesChange", payload: recent, ids: [2] }], label);
    }
  });

  it("carries any text as data, never as script", async () => {
    const tricky = `"); window.__pwned = true; ("</script>\u2028\u2029'\`\${1}`;
    const got = await received((browser) =>
      call(browser, "platform:event.emit_to", { target: "Document:1-Pdf", event: "Message", payload: tricky }),
    );
    assert.deepEqual(got["Document:1-Pdf"], [{ name: "Message", payload: tricky, ids: [4] }]);
    await app.browser.switchToWindow(windows["Document:1-Pdf"]);
    assert.equal(await app.browser.execute(() => window.__pwned ?? false), false);
  });

  it("refuses illegal event names and stops after unlisten", async () => {
    const { browser } = app;
    await browser.switchToWindow(windows["Document:1-Pdf"]);
    assert.deepEqual(await call(browser, "platform:event.emit", { event: "bad name", payload: 1 }), {
      status: 400,
      body: "Illegal event name: bad name",
    });
    await browser.switchToWindow(windows["Document:2-Pdf"]);
    await call(browser, "platform:event.unlisten", { event: "RecentFilesChange", handler: 2 });
    const got = await received((b) => call(b, "platform:event.emit", { event: "RecentFilesChange", payload: [] }));
    assert.deepEqual(got["Document:2-Pdf"], []);
    assert.equal(got["Document:1-Pdf"].length, 1);
  });
});

describe("settings through the real application", () => {
  let app;
  let config;
  before(async () => {
    const { mkdtempSync } = await import("node:fs");
    const { tmpdir } = await import("node:os");
    const { join } = await import("node:path");
    const home = mkdtempSync(join(tmpdir(), "orvelle-settings-"));
    config = join(home, "config");
    app = await startApp({ env: { XDG_CONFIG_HOME: config, XDG_STATE_HOME: join(home, "state") } });
    await switchToPage(app.browser, "/pages/welcome/index.html");
  });
  after(async () => {
    await app?.stop();
  });

  it("writes the settings file with its defaults on first start and keeps what pages set", async () => {
    const { readFileSync, readdirSync } = await import("node:fs");
    const { join } = await import("node:path");
    const [folder] = readdirSync(config);
    const file = join(config, folder, "orvelle-settings.json");
    const read = () => JSON.parse(readFileSync(file, "utf8"));
    assert.deepEqual(read(), {
      auto_update: true,
      username: null,
      "theme-preference": "system",
      "pdf-content-theme-preference": "light",
    });
    const { browser } = app;
    assert.deepEqual(await call(browser, "set_theme_value", { systemTheme: "dark" }), { status: 200, body: "dark" });
    assert.deepEqual(await call(browser, "get_theme_value"), { status: 200, body: "dark" });
    assert.deepEqual(await call(browser, "set_username_command", { username: "  Stage Manager " }), {
      status: 200,
      body: "Stage Manager",
    });
    assert.equal(read()["theme-preference"], '"dark"');
    assert.equal(read().username, "Stage Manager");
    assert.deepEqual(await call(browser, "platform:window.theme"), { status: 200, body: "dark" });
  });
});

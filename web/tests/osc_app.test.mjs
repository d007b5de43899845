// A show's OSC in the real application: its server starts from the show
// file, oscsend drives it, a cue's message goes out to oscdump, and both OSC
// log windows show the traffic (screenshots kept in build/test-output).
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { createSocket } from "node:dgram";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { FIXTURE_SHOW, openShowInApp } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
import { showWithoutOscServer } from "./support/show_files.mjs";
import { freeUdpPort } from "./support/udp_ports.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

describe("the OSC logs of a show in the application", () => {
  let app;
  let script;
  let dump;
  const dumped = [];
  let serverPort;
  let dumpPort;

  before(async () => {
    serverPort = await freeUdpPort();
    dumpPort = await freeUdpPort();
    const file = showWithoutOscServer(FIXTURE_SHOW);
    file.backendData.networking = { osc_server_socket: `127.0.0.1:${serverPort}`, osc_server_state: "Enabled" };

    dump = spawn("oscdump", ["-L", String(dumpPort)], { stdio: ["ignore", "pipe", "inherit"] });
    dump.stdout.on("data", (chunk) => dumped.push(...chunk.toString().split("\n").filter(Boolean)));

    ({ app, script } = await openShowInApp(file, { prefix: "osc", waitForPdf: false }));
  });

  after(async () => {
    await app?.stop();
    dump?.kill();
  });

  const fromScript = async (name, args) => {
    await app.browser.switchToWindow(script);
    return call(app.browser, name, args);
  };
  const windowLabelled = async (label) => {
    for (const handle of await app.browser.getWindowHandles()) {
      await app.browser.switchToWindow(handle);
      if ((await app.browser.execute(() => globalThis.__orvelleShell?.label)) === label) return handle;
    }
    return undefined;
  };
  const rowsIn = async (handle) => {
    await app.browser.switchToWindow(handle);
    return app.browser.execute(() =>
      [...document.querySelectorAll(".osc-log-table [role=rowgroup]:last-child [role=row]")].map((row) => ({
        status: row.getAttribute("data-status"),
        cells: [...row.querySelectorAll("[role=cell]")].map((cell) => cell.textContent),
      })),
    );
  };
  // Both log windows open at one place and the one underneath does not
  // paint: the one to photograph is placed (which raises it) first.
  const screenshotOf = async (handle, x, file) => {
    await app.browser.switchToWindow(handle);
    await app.browser.setWindowRect(x, 0, null, null);
    await app.browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    writeFileSync(join(outDir, file), await pageScreenshot(app.browser));
  };
  const oscsend = (...args) => execFileSync("oscsend", ["127.0.0.1", String(serverPort), ...args]);

  it("listens as the show file says and shows what came in and what went out in the two log windows", async () => {
    await pollUntil(async () => (await fromScript("get_server_status")).body === true, "the server never listened", 20000);
    for (const name of ["open_osc_log_window_command", "open_outgoing_osc_log_window_command"]) {
      const opened = await fromScript(name);
      assert.equal(opened.status, 200, JSON.stringify(opened.body));
    }
    let incoming;
    let outgoing;
    await pollUntil(async () => {
      incoming ??= await windowLabelled("Document:1-OscLog");
      outgoing ??= await windowLabelled("Document:1-OutgoingOscLog");
      return incoming && outgoing;
    }, "the log windows did not open");

    oscsend("/other/go");
    oscsend("/orvelle/nothing", "s", "<b>LX 1</b>");
    oscsend("/orvelle/cue/x/get");
    const sent = await fromScript("send_osc_command", {
      args: { ip: "127.0.0.1", port: dumpPort, oscString: '/cue/go 1 2.5 "LX 1"' },
    });
    assert.deepEqual(sent, { status: 200, body: "success" });

    await pollUntil(async () => (await rowsIn(incoming)).length === 3, "the incoming log did not fill");
    const received = await rowsIn(incoming);
    assert.deepEqual(received.map((r) => r.status), ["ignored", "error", "error"]);
    assert.deepEqual(received.map((r) => r.cells[3]), ["/other/go", '/orvelle/nothing "<b>LX 1</b>"', "/orvelle/cue/x/get"]);
    assert.match(received[0].cells[2], /^127\.0\.0\.1:\d+$/);
    mkdirSync(outDir, { recursive: true });
    await screenshotOf(incoming, 0, "osc-log-incoming-app.png");

    // The error reply to the get, and the cue's message.
    await pollUntil(async () => (await rowsIn(outgoing)).length === 2, "the outgoing log did not fill");
    const out = await rowsIn(outgoing);
    assert.deepEqual(out.map((r) => r.status), ["error", "success"]);
    assert.equal(out[0].cells[3], '/orvelle/error "Unknown OSC API address: /orvelle/cue/x/get"');
    assert.deepEqual(out[1].cells.slice(2), [`127.0.0.1:${dumpPort}`, '/cue/go 1, 2.5, "LX 1"']);
    await screenshotOf(outgoing, 700, "osc-log-outgoing-app.png");

    await pollUntil(async () => dumped.some((line) => line.includes('/cue/go ifs 1 2.500000 "LX 1"')), "oscdump got nothing");
  });

  it("switches the server off from the page and lets its port go", async () => {
    const off = await fromScript("set_osc_server_enabled", { enabled: "disabled" });
    assert.deepEqual(off, { status: 200, body: "disabled" });
    await pollUntil(async () => (await fromScript("get_server_status")).body === false, "the server kept listening");
    const portIsFree = async () => {
      const probe = createSocket("udp4");
      const bound = await new Promise((done) => {
        probe.once("error", () => done(false));
        probe.bind(serverPort, "127.0.0.1", () => done(true));
      });
      probe.close();
      return bound;
    };
    await pollUntil(portIsFree, "the port stayed taken", 5000).catch((e) => {
      console.log("DEBUG", execFileSync("ss", ["-uapn"]).toString().split("\n").filter((l) => l.includes(String(serverPort))).join("\n"));
      throw e;
    });
  });
});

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

  // A message to `address` with string arguments, as OSC encodes it.
  const oscMessage = (address, ...strings) => {
    const padded = (text) => {
      const bytes = Buffer.from(`${text}\0`);
      return Buffer.concat([bytes, Buffer.alloc((4 - (bytes.length % 4)) % 4)]);
    };
    return Buffer.concat([padded(address), padded(`,${"s".repeat(strings.length)}`), ...strings.map(padded)]);
  };
  // Sends "/orvelle/go-to-cue" with the numbers `from` to `to` from one socket, `burst` at a time.
  const goToCues = async (sender, from, to, { burst, gapMs }) => {
    for (let n = from; n <= to; n += burst) {
      for (let k = n; k < Math.min(n + burst, to + 1); k++) sender.send(oscMessage("/orvelle/go-to-cue", String(k)), serverPort, "127.0.0.1");
      await new Promise((done) => setTimeout(done, gapMs));
    }
  };
  const cueNumbersCarriedOut = async () => {
    await app.browser.switchToWindow(script);
    return app.browser.execute(() => window.__testBehaviours.splice(0));
  };

  it("carries out a sender's control behaviours in order, and past 256 that a busy page has not carried out refuses the rest", async () => {
    await app.browser.switchToWindow(script);
    await app.browser.execute(() => {
      window.__testBehaviours = [];
      const hook = window.__orvelleDeliverEventValue;
      window.__orvelleDeliverEventValue = (name, payload, ids) => {
        if (name === "osc_ui_behavior") window.__testBehaviours.push(payload.cueNumber);
        return hook(name, payload, ids);
      };
    });
    const sender = createSocket("udp4");
    try {
      const numbers = (from, to) => Array.from({ length: to - from + 1 }, (_, i) => String(from + i));
      // A show-control system's pace: 300 a second, in bursts of 30.
      await goToCues(sender, 1, 300, { burst: 30, gapMs: 100 });
      const carried = [];
      await pollUntil(async () => {
        carried.push(...(await cueNumbersCarriedOut()));
        return carried.length >= 300;
      }, "the page did not carry out all 300");
      assert.deepEqual(carried, numbers(1, 300));
      const log = (await fromScript("get_osc_message_log_command")).body;
      assert.ok(log.every((entry) => entry.status === "success"), JSON.stringify(log.map((entry) => entry.status)));

      // The page's thread busy for 2 s while 400 come at once.
      await new Promise((done) => setTimeout(done, 300));
      await app.browser.switchToWindow(script);
      await app.browser.execute(() => setTimeout(() => {
        for (const end = Date.now() + 2000; Date.now() < end;);
      }, 0));
      await goToCues(sender, 1001, 1400, { burst: 400, gapMs: 0 });
      await pollUntil(async () => {
        const entries = (await fromScript("get_osc_message_log_command")).body;
        return entries.at(-1)?.message === '/orvelle/go-to-cue "1400"';
      }, "the show did not handle the 400");
      const refused = (await fromScript("get_osc_message_log_command")).body;
      assert.deepEqual(new Set(refused.map((entry) => JSON.stringify(entry.status))), new Set([JSON.stringify({ error: "Could not dispatch OSC UI behaviour" })]));
      const afterBusy = [];
      await pollUntil(async () => {
        afterBusy.push(...(await cueNumbersCarriedOut()));
        return afterBusy.length >= 256;
      }, "the page did not carry out the 256 it held");
      await new Promise((done) => setTimeout(done, 300));
      afterBusy.push(...(await cueNumbersCarriedOut()));
      assert.deepEqual(afterBusy, numbers(1001, 1256));

      // Reported carried out, the page takes behaviours again.
      await goToCues(sender, 2001, 2001, { burst: 1, gapMs: 0 });
      await pollUntil(async () => (await cueNumbersCarriedOut()).includes("2001"), "the page took no behaviour after it caught up");
    } finally {
      sender.close();
    }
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

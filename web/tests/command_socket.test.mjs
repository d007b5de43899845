// The command socket of the real application (docs/bridge.md): commands
// answer as they do by the scheme, the window a connection speaks for is the
// one whose secret it showed, everything else is turned away, a flood of
// connections does not keep a page off it, and a page that lost its
// connection comes back to it.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { readdirSync } from "node:fs";
import { request } from "node:http";
import { connect } from "node:net";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { call } from "./support/core_calls.mjs";
import { installSocketClient, openSocket, socketCall, socketClosed, socketOf } from "./support/socket_calls.mjs";

const blankPage = (label) => `/__automation/blank.html?w=${encodeURIComponent(label)}`;

// Opens a titled test window, installs the test client in it and answers its handle.
async function openWindow(browser, label, title) {
  const opened = await call(browser, "platform:automation.open_window", { label, title, page: blankPage(label) });
  assert.equal(opened.status, 200, JSON.stringify(opened.body));
  const handle = await switchToPage(browser, blankPage(label));
  await installSocketClient(browser);
  return handle;
}

// The status line of a WebSocket upgrade request sent straight from here.
function upgradeStatus(port, origin) {
  return new Promise((resolve, reject) => {
    const headers = {
      Connection: "Upgrade",
      Upgrade: "websocket",
      "Sec-WebSocket-Version": "13",
      "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
    };
    if (origin) headers.Origin = origin;
    const req = request({ host: "127.0.0.1", port, path: "/", headers });
    req.on("upgrade", (res, socket) => {
      socket.destroy();
      resolve(res.statusCode);
    });
    req.on("response", (res) => {
      res.resume();
      resolve(res.statusCode);
    });
    req.on("error", reject);
    req.end();
  });
}

// A raw connection that upgrades with our origin and then waits: answers the
// socket once the upgrade is through.
function upgradedConnection(port) {
  return new Promise((resolve, reject) => {
    const socket = connect(port, "127.0.0.1", () => {
      socket.write("GET / HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: Upgrade\r\nUpgrade: websocket\r\n" +
        "Sec-WebSocket-Version: 13\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nOrigin: orvelle://app\r\n\r\n");
    });
    socket.once("data", (data) => (String(data).startsWith("HTTP/1.1 101") ? resolve(socket) : reject(new Error(String(data)))));
    socket.on("error", () => {});
  });
}

// A masked text frame of `size` bytes (the mask is zero, so the text is as sent).
function textFrame(size) {
  const head = Buffer.from([0x81, 0x80 | 126, size >> 8, size & 255, 0, 0, 0, 0]);
  return Buffer.concat([head, Buffer.alloc(size, 0x61)]);
}

function closedWithin(socket, ms) {
  return new Promise((resolve) => {
    if (socket.destroyed) return resolve(true);
    const timer = setTimeout(() => resolve(false), ms);
    socket.once("close", () => {
      clearTimeout(timer);
      resolve(true);
    });
  });
}

const openDescriptors = (pid) => readdirSync(`/proc/${pid}/fd`).length;

async function waitFor(browser, condition, message) {
  await browser.waitUntil(condition, { timeout: 10000, timeoutMsg: message });
}

describe("the command socket", () => {
  let app;
  let seven;
  let eight;
  before(async () => {
    app = await startApp();
    await switchToPage(app.browser, "/pages/welcome/index.html");
    await app.browser.setTimeout({ script: 60000 });
    eight = await openWindow(app.browser, "Document:8-Pdf", "Eight");
    seven = await openWindow(app.browser, "Document:7-Pdf", "Seven");
  });
  after(async () => {
    await app?.stop();
  });

  it("answers commands as the scheme does, for the window whose secret the connection showed", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:8-Pdf"));
    const eightSecret = (await socketOf(browser)).secret;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    assert.equal(await openSocket(browser, "own"), "ready");
    assert.deepEqual(await socketCall(browser, "own", "is_debug", {}), { status: 200, body: false });
    assert.deepEqual(await socketCall(browser, "own", "Is_debug", {}), { status: 400, body: "Command Is_debug not found" });
    assert.deepEqual(await socketCall(browser, "own", "open_external_url_command", { url: null }), {
      status: 400,
      body: "invalid args `url` for command `open_external_url_command`: invalid type: null, expected a string",
    });
    assert.deepEqual(await socketCall(browser, "own", "platform:window.title", {}), { status: 200, body: "Seven" });
    // The label comes from the secret: window 7's page holding 8's secret speaks for 8.
    assert.equal(await openSocket(browser, "borrowed", eightSecret), "ready");
    assert.deepEqual(await socketCall(browser, "borrowed", "platform:window.title", {}), { status: 200, body: "Eight" });
  });

  it("sends a window's events on its connection that carries requests, byte fields as bytes, and by the page call to a window without one", async () => {
    const { browser } = app;
    // Windows of their own, so that no earlier connection speaks for them.
    const withSocket = await openWindow(browser, "Document:5-Pdf", "Five");
    const withoutSocket = await openWindow(browser, "Document:4-Pdf", "Four");
    await browser.switchToWindow(withoutSocket);
    await browser.execute(() => {
      window.__called = [];
      window.__orvelleDeliverEvent = (name, payload, ids) => window.__called.push({ name, payload: JSON.parse(payload), ids });
    });
    assert.equal((await call(browser, "platform:event.listen", { event: "BytesArrived", handler: 4, target: null })).status, 200);
    await browser.switchToWindow(withSocket);
    assert.equal(await openSocket(browser, "events"), "ready");
    assert.equal((await socketCall(browser, "events", "platform:event.listen", { event: "BytesArrived", handler: 9, target: null })).status, 200);
    // The event, with a byte field, sent to both windows' document through the mixed form.
    const sent = await browser.executeAsync((done) => {
      const json = new TextEncoder().encode('{"document":5,"event":"BytesArrived","payload":{"note":"x","update":{"$bytes":0}}}');
      const mixed = new Uint8Array(4 + json.length + 8 + 3);
      const view = new DataView(mixed.buffer);
      view.setUint32(0, json.length, true);
      mixed.set(json, 4);
      view.setBigUint64(4 + json.length, 3n, true);
      mixed.set([5, 6, 7], 4 + json.length + 8);
      window.__sockets.events.call("platform:automation.emit_to_document", "application/x-orvelle-mixed", mixed).then((a) => done(a.status));
    });
    assert.equal(sent, 200);
    const heard = await browser.executeAsync((done) => {
      const poll = () => (window.__sockets.events.events.length > 0 ? done(window.__sockets.events.events) : setTimeout(poll, 20));
      poll();
    });
    assert.equal(heard.length, 1);
    assert.equal(heard[0].name, "BytesArrived");
    assert.deepEqual(heard[0].handlers, [9]);
    assert.equal(heard[0].type, "application/x-orvelle-mixed");
    // The body: the JSON with a placeholder, then the three bytes as they are.
    const body = Uint8Array.from(Object.values(heard[0].body));
    const n = new DataView(body.buffer).getUint32(0, true);
    assert.deepEqual(JSON.parse(new TextDecoder().decode(body.subarray(4, 4 + n))), { note: "x", update: { $bytes: 0 } });
    assert.deepEqual([...body.subarray(4 + n + 8)], [5, 6, 7]);
    // The other window has no connection: it hears the event through the page call, bytes as base64.
    await browser.switchToWindow(withoutSocket);
    assert.deepEqual(await browser.execute(() => window.__called), [
      { name: "BytesArrived", payload: { note: "x", update: { $bytes: "BQYH" } }, ids: [4] },
    ]);
  });

  it("carries bytes both ways across many messages intact", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    const result = await browser.executeAsync((done) => {
      const size = 3 * (1 << 20) + 17;
      const data = new Uint8Array(size);
      for (let i = 0; i < size; i++) data[i] = (i * 31) & 255;
      const socket = window.__sockets.own;
      (async () => {
        const up = await socket.call("platform:automation.bytes_sink", "application/octet-stream", data);
        // A raw-bytes body is not an object: the sink counts only byte values inside one.
        const json = new TextEncoder().encode('{"data":{"$bytes":0}}');
        const mixed = new Uint8Array(4 + json.length + 8 + size);
        const view = new DataView(mixed.buffer);
        view.setUint32(0, json.length, true);
        mixed.set(json, 4);
        view.setBigUint64(4 + json.length, BigInt(size), true);
        mixed.set(data, 4 + json.length + 8);
        const counted = await socket.call("platform:automation.bytes_sink", "application/x-orvelle-mixed", mixed);
        const down = await socket.call("platform:automation.bytes_source", "application/json",
          new TextEncoder().encode(JSON.stringify({ size })));
        const body = down.body;
        const n = new DataView(body.buffer, body.byteOffset).getUint32(0, true);
        const section = body.subarray(4 + n + 8);
        let intact = section.length === size;
        for (let i = 0; intact && i < size; i++) intact = section[i] === ((i * 31) & 255);
        done({ up: up.status, counted: new TextDecoder().decode(counted.body), type: down.type, intact });
      })().catch((error) => done({ error: String(error) }));
    });
    assert.deepEqual(result, { up: 200, counted: String(3 * (1 << 20) + 17), type: "application/x-orvelle-mixed", intact: true });
  });

  it("shares a long answer with an assisting connection of the same window only", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:8-Pdf"));
    const eightSecret = (await socketOf(browser)).secret;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    assert.equal(await openSocket(browser, "helper"), "ready");
    assert.equal(await openSocket(browser, "foreign", eightSecret), "ready");
    const result = await browser.executeAsync((done) => {
      const size = 6 * (1 << 20) + 3;
      const { own, helper, foreign } = window.__sockets;
      helper.assisting = true;
      foreign.assisting = true;
      const ask = (assist) => own.call("platform:automation.bytes_source", "application/json",
        new TextEncoder().encode(JSON.stringify({ size })), { assist });
      const waitFor = async (check) => {
        while (!check()) await new Promise((r) => setTimeout(r, 10));
      };
      (async () => {
        const shared = await ask(helper.token);
        const sharedBytes = () => helper.shares.reduce((n, s) => n + s.length, 0);
        await waitFor(() => sharedBytes() === shared.assisted);
        const body = new Uint8Array(shared.body.length + shared.assisted);
        body.set(shared.body, 0);
        let at = shared.body.length;
        for (const share of helper.shares) {
          body.set(share, at);
          at += share.length;
        }
        const n = new DataView(body.buffer).getUint32(0, true);
        const section = body.subarray(4 + n + 8);
        let intact = section.length === size;
        for (let i = 0; intact && i < size; i++) intact = section[i] === ((i * 31) & 255);
        const notShared = await ask(foreign.token);
        done({ assisted: shared.assisted > 0, intact, foreignAssisted: notShared.assisted, foreignShares: foreign.shares.length,
          whole: notShared.body.length === body.length });
      })().catch((error) => done({ error: String(error) }));
    });
    assert.deepEqual(result, { assisted: true, intact: true, foreignAssisted: 0, foreignShares: 0, whole: true });
  });

  it("closes a connection that shows a wrong secret", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    const own = (await socketOf(browser)).secret;
    const wrong = (own[0] === "0" ? "1" : "0") + own.slice(1);
    for (const [name, secret] of [["one digit off", wrong], ["one digit short", own.slice(0, 63)],
      ["one digit long", `${own}0`], ["empty", ""], ["not hex", "z".repeat(64)]]) {
      assert.equal(await openSocket(browser, "wrong", secret), "closed", name);
    }
  });

  it("refuses an upgrade from any origin but the application's own", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    const { port } = await socketOf(browser);
    assert.equal(await upgradeStatus(port, "orvelle://app"), 101);
    for (const origin of [null, "null", "http://127.0.0.1", "orvelle://app.example", "https://orvelle.example"]) {
      assert.equal(await upgradeStatus(port, origin), 403, `origin ${origin}`);
    }
  });

  it("holds few connections that have not shown a secret, and keeps serving its pages through a flood", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    const { port } = await socketOf(browser);
    const pid = Number(execFileSync("pgrep", ["-P", String(app.driverPid)]).toString().trim().split("\n")[0]);
    const before = openDescriptors(pid);
    const flood = [];
    for (let i = 0; i < 1000; i++) {
      const socket = connect(port, "127.0.0.1");
      socket.on("error", () => {});
      flood.push(socket);
    }
    await new Promise((r) => setTimeout(r, 1000));
    try {
      assert.ok(openDescriptors(pid) - before < 64, `descriptors grew from ${before} to ${openDescriptors(pid)}`);
      assert.equal(await openSocket(browser, "during-flood"), "ready");
      assert.deepEqual(await socketCall(browser, "during-flood", "is_debug", {}), { status: 200, body: false });
    } finally {
      for (const socket of flood) socket.destroy();
    }
  });

  // The pages' own transport, in the welcome and About windows.
  const pageConnections = async (label, drop = false) =>
    (await call(app.browser, "platform:automation.socket_connections", { label, drop })).body.open;

  it("lets a page that opens during a flood of bare connections keep its connection", async () => {
    const { browser } = app;
    await switchToPage(browser, "/pages/welcome/index.html");
    const { port } = await socketOf(browser);
    // Connections that never ask for anything, a new one every millisecond.
    const flood = [];
    let flooding = true;
    const keepFlooding = async () => {
      while (flooding) {
        for (let i = 0; i < 5; i++) {
          const socket = connect(port, "127.0.0.1");
          socket.on("error", () => {});
          // Those the core turns away are let go here too.
          socket.on("end", () => socket.destroy());
          flood.push(socket);
        }
        await new Promise((r) => setTimeout(r, 5));
      }
    };
    const flooded = keepFlooding();
    try {
      await new Promise((r) => setTimeout(r, 300));
      assert.equal((await call(browser, "open_acknowledgements_window_command")).status, 200);
      await waitFor(browser, async () => (await pageConnections("Acknowledgements")) >= 1, "the About page has no connection");
    } finally {
      flooding = false;
      await flooded;
      for (const socket of flood) socket.destroy();
    }
    await call(browser, "platform:window.close", { label: "Acknowledgements" });
  });

  it("connects a page again after its connection was lost", async () => {
    const { browser } = app;
    await switchToPage(browser, "/pages/welcome/index.html");
    await waitFor(browser, async () => (await pageConnections("Welcome")) >= 1, "the welcome page has no connection");
    assert.equal(await pageConnections("Welcome", true), 0);
    // The page tries again a second later (it waits twice as long each time it fails).
    await waitFor(browser, async () => (await pageConnections("Welcome")) >= 1, "the welcome page did not connect again");
  });

  it("closes a connection that sends more than a secret, or nothing, before showing one", async () => {
    const { browser } = app;
    await switchToPage(browser, blankPage("Document:7-Pdf"));
    const { port } = await socketOf(browser);
    const talkative = await upgradedConnection(port);
    talkative.write(textFrame(60000));
    assert.ok(await closedWithin(talkative, 2000), "a 60,000-byte first message was taken");
    const silent = await upgradedConnection(port);
    assert.ok(await closedWithin(silent, 8000), "a silent connection outlived its deadline");
  });

  it("forgets a window's secret when the window closes, and closes its connections", async () => {
    const { browser } = app;
    const nine = await openWindow(browser, "Document:9-Pdf", "Nine");
    const nineSecret = (await socketOf(browser)).secret;
    await browser.switchToWindow(seven);
    assert.equal(await openSocket(browser, "nine", nineSecret), "ready");
    await call(browser, "platform:window.close", { label: "Document:9-Pdf" });
    await waitFor(browser, () => socketClosed(browser, "nine"), "the closed window's connection stayed open");
    assert.equal(await openSocket(browser, "nine-again", nineSecret), "closed");
    assert.ok(nine && eight);
  });
});

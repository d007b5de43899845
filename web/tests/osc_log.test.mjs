// The OSC log page in headless Chromium as both log windows of document 1,
// with a stand-in core that streams log updates the way the core does: the
// whole log (at most 20 entries) after every message.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { beforeEach, describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { openAsAppWindow, standInEventBus } from "./support/standin_shell.mjs";

const PAGE = "/pages/oscLog/index.html";
const INCOMING = "Document:1-OscLog";
const OUTGOING = "Document:1-OutgoingOscLog";
const LIMIT = 20;

const entry = (n, status = "success") => ({
  message: `/orvelle/cue/${n} ${n}, "LX ${n}"`,
  sourceAddress: "192.168.1.20:53000",
  timestamp: Date.UTC(2024, 4, 1, 12, 0, 0, n),
  status,
});

describe("the OSC log page", () => {
  let page;
  const core = {};
  const bus = standInEventBus(() => page);
  const suite = pagesPerSuite({
    is_debug: () => false,
    get_theme_value: () => core.theme,
    get_osc_message_log_command: () => core.incoming,
    get_osc_send_log_command: () => core.outgoing,
    clear_osc_message_log_command: () => {
      core.incoming = [];
      void bus.send("osc_log_message", [], INCOMING);
      return null;
    },
    set_document_window_state_command: () => null,
    "platform:window.is_maximized": () => false,
    ...bus.commands,
  });

  beforeEach(async () => {
    await page?.close();
    suite.server.calls.length = 0;
    bus.reset();
    Object.assign(core, { theme: "light", incoming: [], outgoing: [] });
  });

  async function open(label) {
    page = await openAsAppWindow(suite.browser.context, `${suite.server.url}${PAGE}`, { label });
    await page.waitForSelector(".osc-log");
    // Listening once the update event's listener is registered.
    await pollUntil(() => [...bus.listeners.values()].some((l) => l.event.startsWith("osc_")), "no log listener");
  }

  // The core's ring of 20, sent whole after each message.
  async function stream(from, to) {
    for (let n = from; n <= to; n++) {
      core.incoming = [...core.incoming, entry(n, n % 7 === 0 ? { error: `Unknown OSC API address: /orvelle/cue/${n}` } : n % 5 === 0 ? "ignored" : "success")].slice(-LIMIT);
      await bus.send("osc_log_message", core.incoming, INCOMING);
    }
  }

  const bodyRows = () => page.locator(".osc-log-table [role=rowgroup]:last-child [role=row]");
  const atEnd = () => page.locator(".osc-log-view").evaluate((v) => v.scrollHeight - v.scrollTop - v.clientHeight < 10);

  it("follows a stream of messages, keeping the core's last 20, and stays at the end while pinned", async () => {
    await open(INCOMING);
    assert.equal(await page.textContent(".title-bar-base"), "OSC Message Log");
    assert.equal(await page.textContent(".osc-log-title"), "OSC Log - Incoming");
    assert.equal(await page.textContent(".osc-log-empty"), "No OSC messages received yet.");
    assert.ok(await page.getByRole("button", { name: "Clear" }).isDisabled());

    await page.setViewportSize({ width: 720, height: 360 });
    await stream(1, 45);
    await pollUntil(async () => (await bodyRows().count()) === LIMIT && (await bodyRows().last().textContent()).includes("/orvelle/cue/45"), "rows did not follow the stream");
    assert.match(await bodyRows().first().textContent(), /\/orvelle\/cue\/26 26, "LX 26"/);
    assert.ok(await atEnd(), "the view follows new rows while pinned");
    assert.deepEqual(await page.locator("[role=columnheader]").allTextContents(), ["Status", "Time", "Source", "Message"]);
    assert.equal(await page.getByLabel("Ignored").count(), 3); // 30, 40 and 45; 35 is an error
    assert.equal(await page.getByRole("button", { name: /^Error: / }).count(), 3); // 28, 35, 42

    // Scrolled up, the view stays where the reader put it.
    // The view unpins on its scroll event: wait for it before the next rows come.
    await page.locator(".osc-log-view").evaluate(
      (v) => new Promise((done) => { v.addEventListener("scroll", () => requestAnimationFrame(done), { once: true }); v.scrollTop = 0; }),
    );
    await stream(46, 47);
    await pollUntil(async () => (await bodyRows().last().textContent()).includes("/orvelle/cue/47"), "no row 47");
    assert.equal(await page.locator(".osc-log-view").evaluate((v) => v.scrollTop), 0);

    // Updates to another document's log window do not reach this one.
    await bus.send("osc_log_message", [], "Document:2-OscLog");
    assert.equal(await bodyRows().count(), LIMIT);

    mkdirSync(outDir, { recursive: true });
    await page.screenshot({ path: `${outDir}/osc-log-incoming-light.png` });

    await page.getByRole("button", { name: "Clear" }).click();
    await page.waitForSelector(".osc-log-empty");
    assert.ok(await page.getByRole("button", { name: "Clear" }).isDisabled());
  });

  it("draws what peers sent as text and copies an error from its tooltip", async () => {
    await suite.browser.context.grantPermissions(["clipboard-read", "clipboard-write"]);
    core.incoming = [
      { ...entry(1), message: '/orvelle/x "<img src=x onerror=document.title=1><b>bold</b>"' },
      entry(2, { error: "Unknown OSC API address: /orvelle/nothing" }),
    ];
    await open(INCOMING);
    await pollUntil(async () => (await bodyRows().count()) === 2, "no rows");
    assert.equal(await page.locator(".osc-log-table img, .osc-log-table b").count(), 0);
    assert.match(await bodyRows().first().textContent(), /<img src=x onerror=document.title=1><b>bold<\/b>/);

    const error = page.getByRole("button", { name: /^Error: Unknown OSC API address/ });
    await error.hover();
    assert.equal(await page.getByRole("tooltip").textContent(), "Unknown OSC API address: /orvelle/nothing");
    await error.click();
    await pollUntil(async () => (await page.getByRole("tooltip").textContent()) === "Copied to clipboard", "no copy notice");
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "Unknown OSC API address: /orvelle/nothing");
  });

  it("in the outgoing window lists destinations and marks sent error replies, in the dark theme too", async () => {
    core.theme = "dark";
    core.outgoing = [
      { message: "/cue/go 1", destination: "10.0.0.9:53000", timestamp: Date.UTC(2024, 4, 1, 12), status: "success", errorMessage: null },
      { message: '/orvelle/error "Cue not found"', destination: "192.168.1.20:53000", timestamp: Date.UTC(2024, 4, 1, 12, 0, 1), status: "success", errorMessage: "Cue not found" },
      { message: "/cue/go 2", destination: "10.0.0.9:53000", timestamp: Date.UTC(2024, 4, 1, 12, 0, 2), status: { error: "Failed to bind to socket" }, errorMessage: null },
    ];
    await open(OUTGOING);
    await pollUntil(async () => (await bodyRows().count()) === 3, "no rows");
    assert.equal(await page.textContent(".osc-log-title"), "OSC Log - Outgoing");
    assert.deepEqual(await page.locator("[role=columnheader]").allTextContents(), ["Status", "Time", "Destination", "Message"]);
    assert.equal(await page.getByRole("button", { name: /^Error: / }).count(), 2);
    assert.equal(await page.getByRole("img", { name: "Handled" }).count(), 1);
    assert.equal(await page.locator(".app-shell").getAttribute("data-theme"), "dark");
    await page.screenshot({ path: `${outDir}/osc-log-outgoing-dark.png` });
  });

  it("lets a column be widened from the keyboard and by dragging its separator", async () => {
    core.incoming = [entry(1), entry(2)];
    await open(INCOMING);
    await pollUntil(async () => (await bodyRows().count()) === 2, "no rows");
    const width = (name) => page.getByRole("columnheader", { name }).evaluate((c) => Math.round(c.getBoundingClientRect().width));
    assert.equal(await width("Status"), 76);
    const separator = page.getByRole("separator", { name: "Resize Status column" });
    await separator.focus();
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowRight");
    assert.equal(await width("Status"), 106);

    const box = await page.getByRole("separator", { name: "Resize Time column" }).boundingBox();
    await page.mouse.move(box.x + box.width / 2, box.y + box.height / 2);
    await page.mouse.down();
    await page.mouse.move(box.x + box.width / 2 + 40, box.y + box.height / 2, { steps: 4 });
    await page.mouse.up();
    assert.equal(await width("Time"), 145);
    assert.equal(await width("Source"), 140);
  });
});

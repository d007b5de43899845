// The built pages in headless Chromium, with a stand-in core.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { launchBrowser } from "./support/browser.mjs";
import { outDir, webDist } from "./support/paths.mjs";
import { openAsAppWindow } from "./support/standin_shell.mjs";
import { startPageServer } from "./support/static_server.mjs";

describe("welcome page in a browser", () => {
  let server;
  let browser;
  before(async () => {
    server = await startPageServer(webDist, { is_debug: () => false, get_theme_value: () => "system" });
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it("loads the shared library module, asks the core, then renders", async () => {
    const page = await openAsAppWindow(browser.context, `${server.url}/pages/welcome/index.html`, { label: "Welcome" });
    await page.waitForSelector("html[data-shell-ready='true']");
    await page.waitForSelector("h1");
    assert.equal(await page.textContent("h1"), "Orvelle");
    assert.ok(server.calls.some((call) => call.name === "is_debug"));
    mkdirSync(outDir, { recursive: true });
    await page.screenshot({ path: `${outDir}/welcome-chromium.png` });
  });
});

describe("document pages in a plain browser", () => {
  let server;
  let browser;
  before(async () => {
    server = await startPageServer(webDist, {});
    browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    await server?.close();
  });

  it("load both modules behind the loader and start their replica without a core", async () => {
    for (const [path, className] of [
      ["/pages/orvelle/index.html", "script-page"],
      ["/pages/widgets/index.html", "widgets-page"],
    ]) {
      const page = await browser.context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.goto(`${server.url}${path}`);
      await page.waitForSelector(`main.${className}[data-crdt-initialized='true']`, { state: "attached" });
      assert.equal(await page.locator("#root").textContent(), "", path);
      assert.deepEqual(errors, [], path);
      await page.close();
    }
    assert.deepEqual(server.calls, []);
  });
});

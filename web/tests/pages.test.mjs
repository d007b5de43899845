// The built pages in headless Chromium, with a stand-in core.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { describe, it } from "node:test";

import { pagesPerSuite } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { openAsAppWindow } from "./support/standin_shell.mjs";

describe("welcome page in a browser", () => {
  const suite = pagesPerSuite({ is_debug: () => false, get_theme_value: () => "system" });

  it("loads the shared library module, asks the core, then renders", async () => {
    const page = await openAsAppWindow(suite.browser.context, `${suite.server.url}/pages/welcome/index.html`, { label: "Welcome" });
    await page.waitForSelector("html[data-shell-ready='true']");
    await page.waitForSelector("h1");
    assert.equal(await page.textContent("h1"), "Orvelle");
    assert.ok(suite.server.calls.some((call) => call.name === "is_debug"));
    mkdirSync(outDir, { recursive: true });
    await page.screenshot({ path: `${outDir}/welcome-chromium.png` });
  });
});

describe("document pages in a plain browser", () => {
  const suite = pagesPerSuite({});

  it("load both modules behind the loader and start their replica without a core", async () => {
    for (const [path, className] of [
      ["/pages/orvelle/index.html", "script-page"],
      ["/pages/widgets/index.html", "widgets-page"],
    ]) {
      const page = await suite.browser.context.newPage();
      const errors = [];
      page.on("pageerror", (error) => errors.push(String(error)));
      await page.goto(`${suite.server.url}${path}`);
      await page.waitForSelector(`main.${className}[data-crdt-initialized='true']`, { state: "attached" });
      assert.doesNotMatch(await page.locator("#root").textContent(), /Initializing|Failed/, path);
      assert.deepEqual(errors, [], path);
      await page.close();
    }
    assert.deepEqual(suite.server.calls, []);
  });
});

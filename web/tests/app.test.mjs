// The real application under a virtual display, driven by WebDriver.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { outDir } from "./support/paths.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

describe("the application window", () => {
  let app;
  before(async () => {
    app = await startApp();
  });
  after(async () => {
    await app?.stop();
  });

  it("opens the welcome page from the embedded pages, runs the module and reaches the core", async () => {
    const { browser } = app;
    await switchToPage(browser, "/pages/welcome/index.html");
    await browser.waitUntil(
      async () => (await browser.execute(() => document.documentElement.dataset.shellReady)) === "true",
      { timeout: 15000, timeoutMsg: "the page never finished starting" },
    );
    assert.equal(await (await browser.$("h1")).getText(), "Orvelle");
    // The page learns its own window from the core, before its scripts run.
    assert.deepEqual(await browser.execute(() => window.__orvelleShell), { label: "Welcome", platform: "linux" });
    // Reload keys are swallowed; other keys pass.
    const prevented = await browser.execute(() =>
      [{ key: "F5" }, { key: "r", ctrlKey: true }, { key: "R", ctrlKey: true, shiftKey: true }, { key: "r" }, { key: "F6" }]
        .map((init) => !window.dispatchEvent(new KeyboardEvent("keydown", { ...init, cancelable: true }))),
    );
    assert.deepEqual(prevented, [true, true, true, false, false]);
    mkdirSync(outDir, { recursive: true });
    writeFileSync(`${outDir}/welcome-app.png`, await pageScreenshot(browser));
  });

  it("answers page commands and refuses platform operations pages may not call", async () => {
    const { browser } = app;
    const answer = (command) =>
      browser.executeAsync((name, done) => {
        fetch(`/__ipc/${name}`, { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" })
          .then(async (res) => done({ status: res.status, body: await res.json() }))
          .catch((error) => done({ status: -1, body: String(error) }));
      }, command);

    assert.deepEqual(await answer("is_debug"), { status: 200, body: false });
    assert.deepEqual(await answer("Is_debug"), { status: 400, body: "Command Is_debug not found" });
    for (const refused of [
      "platform:dialog.open", "platform:store.get", "platform:log.log", "platform:os.platform",
      "platform:opener.open_url",
    ]) {
      assert.deepEqual(await answer(refused), { status: 400, body: `Pages may not call ${refused}` });
    }
    assert.deepEqual(await answer("platform:window.is_maximized"), { status: 200, body: false });
  });
});

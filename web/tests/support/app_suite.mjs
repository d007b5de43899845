// Test-runner glue kept apart from the driver, which benchmarks also load.
import { after, before } from "node:test";

import { startApp, switchToPage } from "./app_driver.mjs";
import { launchBrowser } from "./browser.mjs";
import { webDist } from "./paths.mjs";
import { startPageServer } from "./static_server.mjs";

// One application for the enclosing `describe`, started on its welcome page
// before the first test and stopped after the last; `suite.app` holds it.
export function appPerSuite(options) {
  const suite = {};
  before(async () => {
    suite.app = await startApp(options);
    await switchToPage(suite.app.browser, "/pages/welcome/index.html");
  });
  after(async () => {
    await suite.app?.stop();
  });
  return suite;
}

// The built pages served with a stand-in core answering `commands`, and a
// headless browser, for the enclosing `describe`; `suite.server` and
// `suite.browser` hold them.
export function pagesPerSuite(commands) {
  const suite = {};
  before(async () => {
    suite.server = await startPageServer(webDist, commands);
    suite.browser = await launchBrowser();
  });
  after(async () => {
    // Windows a test opened beside the suite's own (each with its own server).
    await suite.closeWindows?.();
    await suite.browser?.close();
    await suite.server?.close();
  });
  return suite;
}

// Polls `check` until it holds; fails with `message` after `timeoutMs`.
export async function pollUntil(check, message, timeoutMs = 20000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    if (await check()) return;
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error(message);
}

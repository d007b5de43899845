// Drives the real application through WebKitWebDriver. Each session starts
// its own instance with "--automation" (which also keeps it independent of
// any running instance).
import { spawn, spawnSync } from "node:child_process";
import { createServer } from "node:net";
import { remote } from "webdriverio";

import { appBinary } from "./paths.mjs";

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function waitForDriver(port) {
  for (let i = 0; i < 100; i++) {
    try {
      const res = await fetch(`http://127.0.0.1:${port}/status`);
      if (res.ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

// `binary`: another copy of the program (tests that install updates into it).
export async function startApp({ args = [], env = {}, binary = appBinary } = {}) {
  const port = await freePort();
  const driver = spawn("WebKitWebDriver", [`--port=${port}`], {
    stdio: ["ignore", "inherit", "inherit"],
    env: { ...process.env, ...env },
  });
  await waitForDriver(port);
  const browser = await remote({
    hostname: "127.0.0.1",
    port,
    logLevel: "error",
    capabilities: {
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    },
  });
  return {
    browser,
    // The driver starts the application as its own child.
    driverPid: driver.pid,
    // A session whose application no longer answers must not hold the run:
    // after a bounded wait the application (the driver's child) is killed too.
    async stop() {
      await Promise.race([browser.deleteSession().catch(() => {}), new Promise((done) => setTimeout(done, 15000))]);
      spawnSync("pkill", ["-KILL", "-P", String(driver.pid)]);
      driver.kill();
    },
  };
}

// Switches to the first window whose page address passes `test`.
export async function switchToWindowWhere(browser, test, description, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    for (const handle of await browser.getWindowHandles()) {
      await browser.switchToWindow(handle);
      if (test(await browser.getUrl())) return handle;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`No window shows ${description}`);
}

// Switches to the window whose page URL ends with `pagePath`.
export function switchToPage(browser, pagePath, timeoutMs = 15000) {
  return switchToWindowWhere(browser, (url) => url.endsWith(pagePath), pagePath, timeoutMs);
}

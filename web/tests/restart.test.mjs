// Restart through the page command: the program answers at once, runs the
// exit handshake and starts again in the same process.
import assert from "node:assert/strict";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil as waitFor } from "./support/app_suite.mjs";

// The processes started with this exact configuration folder (the driver
// may lose sight of a program that replaced itself).
function processesUsing(config) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (readFileSync(`/proc/${pid}/environ`, "latin1").split("\0").includes(`XDG_CONFIG_HOME=${config}`)) {
        found.push(Number(pid));
      }
    } catch {} // gone, or not ours to read
  }
  return found;
}

describe("restart", () => {
  let app;
  let home;
  before(async () => {
    home = mkdtempSync(join(tmpdir(), "orvelle-restart-"));
  });
  after(async () => {
    await app?.stop();
    for (const pid of processesUsing(join(home, "config"))) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    rmSync(home, { recursive: true, force: true });
  });

  it("starts the program again through the exit handshake", async () => {
    const config = join(home, "config");
    const settingsFile = join(config, "org.orvelle.Orvelle/orvelle-settings.json");
    app = await startApp({ env: { XDG_CONFIG_HOME: config, XDG_STATE_HOME: join(home, "state") } });
    await switchToPage(app.browser, "/pages/welcome/index.html");
    assert.ok(existsSync(settingsFile));
    // A fresh start writes the settings file again, so its return shows the
    // set-up of a new start.
    rmSync(settingsFile);
    // The program may replace itself before the driver hears back.
    await app.browser
      .execute(() => {
        fetch("/__ipc/restart_app", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" });
      })
      .catch(() => {});
    await waitFor(() => existsSync(settingsFile), "the program did not start again");
  });
});

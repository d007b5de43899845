// The application as the desktop starts it (no automation, one instance per
// session): files given at launch, files a second launch hands to the running
// instance, a second launch without files (the welcome window comes to the
// front), the session's exit request, a crash, and a page whose process
// crashed.
// Windows are observed on the virtual display with xdotool.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, describe, it } from "node:test";

import { applicationLog, childProcesses } from "./support/app_driver.mjs";
import { appBinary } from "./support/paths.mjs";
import { pollUntil as waitFor } from "./support/app_suite.mjs";

// The ids of the shown windows titled exactly `title`.
function shownWindows(title) {
  try {
    const out = execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { stdio: "pipe" });
    return out.toString().trim().split("\n").filter(Boolean);
  } catch {
    return []; // xdotool fails when nothing matches
  }
}

// The window holding the keyboard focus (there is no window manager).
function focusedWindow() {
  return execFileSync("xdotool", ["getwindowfocus"], { stdio: "pipe" }).toString().trim();
}

function isolatedHome() {
  const home = mkdtempSync(join(tmpdir(), "orvelle-shell-"));
  return {
    home,
    env: { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, "config"), XDG_STATE_HOME: join(home, "state") },
    settingsFile: join(home, "config/org.orvelle.Orvelle/orvelle-settings.json"),
  };
}

function launch(args, env, { keepErrors = false } = {}) {
  const child = spawn(appBinary, args, { env, stdio: ["ignore", "ignore", keepErrors ? "pipe" : "inherit"] });
  child.errors = "";
  child.stderr?.on("data", (chunk) => (child.errors += chunk));
  child.exited = new Promise((done) => child.on("exit", (code, signal) => done({ code, signal })));
  return child;
}

async function exitOf(child, message, timeoutMs = 20000) {
  let timer;
  const timeout = new Promise((_, fail) => {
    timer = setTimeout(() => fail(new Error(message)), timeoutMs);
  });
  try {
    return await Promise.race([child.exited, timeout]);
  } finally {
    clearTimeout(timer);
  }
}

// Files whose kind the program does not open: each one handed over gives
// exactly one "Window Creation Error" message, whatever documents can do.
const refusal = "Window Creation Error";

describe("launches from the desktop", () => {
  let running = [];
  let homes = [];
  afterEach(async () => {
    for (const child of running) {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGKILL");
        await child.exited;
      }
    }
    running = [];
  });
  after(() => {
    for (const home of homes) rmSync(home, { recursive: true, force: true });
  });
  const start = (args, env, options) => {
    const child = launch(args, env, options);
    running.push(child);
    return child;
  };

  it("opens the files given at launch instead of the welcome window, takes later launches' files, and ends when the session asks", async () => {
    const { home, env, settingsFile } = isolatedHome();
    homes.push(home);
    const files = ["first.txt", "second.txt", "third.txt"].map((name) => join(home, name));
    for (const file of files) writeFileSync(file, "not a show\n");

    const first = start([files[0], files[1]], env);
    await waitFor(() => shownWindows(refusal).length === 2, "the files given at launch were not both handed on");
    assert.ok(existsSync(settingsFile), "the settings file was not written on first start");
    assert.deepEqual(shownWindows("Orvelle"), [], "the welcome window opened although files were given");

    const second = start([files[2]], env);
    assert.deepEqual(await exitOf(second, "the second launch did not hand over and end"), { code: 0, signal: null });
    await waitFor(() => shownWindows(refusal).length === 3, "the second launch's file did not reach the running instance");

    first.kill("SIGTERM");
    assert.deepEqual(await exitOf(first, "the exit request with no document open did not end the program"), {
      code: 0,
      signal: null,
    });
  });

  it("opens the welcome window without files, and a later launch brings it forward instead of opening another", async () => {
    const { home, env } = isolatedHome();
    homes.push(home);
    const first = start([], env);
    await waitFor(() => shownWindows("Orvelle").length === 1, "the welcome window did not open");
    const [welcome] = shownWindows("Orvelle");

    // A file handed over that is not a show is refused over the welcome window.
    const notAShow = join(home, "notes.txt");
    writeFileSync(notAShow, "not a show\n");
    assert.deepEqual(await exitOf(start([notAShow], env), "the launch with a file did not end"), { code: 0, signal: null });
    await waitFor(() => shownWindows(refusal).length === 1, "the file was not refused");
    const [message] = shownWindows(refusal);
    execFileSync("xdotool", ["windowfocus", "--sync", message]);
    execFileSync("xdotool", ["key", "Return"]);
    await waitFor(() => shownWindows(refusal).length === 0, "the refusal did not close");

    // Another program's window takes the focus.
    const other = spawn("xmessage", ["-title", "Another program", "another program"], { stdio: "ignore" });
    try {
      await waitFor(() => shownWindows("Another program").length === 1, "the other program's window did not open");
      const [otherWindow] = shownWindows("Another program");
      execFileSync("xdotool", ["windowfocus", "--sync", otherWindow]);
      assert.equal(focusedWindow(), otherWindow);

      const second = start([], env);
      assert.deepEqual(await exitOf(second, "the second launch did not end"), { code: 0, signal: null });
      await waitFor(() => focusedWindow() === welcome, "the welcome window did not come to the front");
      assert.deepEqual(shownWindows("Orvelle"), [welcome]);
    } finally {
      other.kill();
    }

    first.kill("SIGTERM");
    assert.deepEqual(await exitOf(first, "the program did not end on the exit request"), { code: 0, signal: null });
  });

  it("says on the standard error that it crashed, with the stack, and still ends on the signal", async () => {
    const { home, env } = isolatedHome();
    homes.push(home);
    const app = start([], env, { keepErrors: true });
    await waitFor(() => shownWindows("Orvelle").length === 1, "the welcome window did not open");
    app.kill("SIGSEGV");
    assert.deepEqual(await exitOf(app, "the program did not end on the signal"), { code: null, signal: "SIGSEGV" });
    assert.match(app.errors, /Orvelle is ending on fatal signal 11\n(.*\n){2,}/);
  });

  it("loads a page again when its process crashes, instead of leaving the window blank", async () => {
    const { home, env } = isolatedHome();
    homes.push(home);
    const app = start([], env);
    await waitFor(() => shownWindows("Orvelle").length === 1, "the welcome window did not open");
    const pages = () => childProcesses(app.pid, "/WebKitWebProcess ").map((page) => page.pid);
    await waitFor(() => pages().length > 0, "the welcome window has no page process");
    // A process killed while it still starts takes the whole program down
    // (the web engine's own rule): only a page that has loaded crashes here.
    // The engine's fault handler ignores a SIGSEGV sent from outside, so the
    // page process is killed outright, which the engine takes for a crash.
    await new Promise((done) => setTimeout(done, 3000));
    const crashed = pages();
    for (const pid of crashed) process.kill(pid, "SIGKILL");
    const log = () => applicationLog(join(home, "state/org.orvelle.Orvelle/logs"));
    await waitFor(() => /page process of window \S+ crashed; loading the page again/.test(log()), "the crash was not logged with its reload");
    await waitFor(() => pages().some((pid) => !crashed.includes(pid)), "no new page process started");
    assert.deepEqual(shownWindows("Orvelle").length, 1);
    assert.equal(app.exitCode, null, "the program ended with its page");
  });
});

// Drives the real application through WebKitWebDriver. Each session starts
// its own instance with "--automation" (which also keeps it independent of
// any running instance).
import { execFileSync, spawn, spawnSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync } from "node:fs";
import { createServer } from "node:net";
import { freemem, tmpdir, totalmem } from "node:os";
import { join } from "node:path";
import { remote } from "webdriverio";

import { appBinary } from "./paths.mjs";

async function freePort() {
  const server = createServer();
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  await new Promise((done) => server.close(done));
  return port;
}

async function waitForDriver(port, host = "127.0.0.1") {
  for (let i = 0; i < 100; i++) {
    try {
      const res = await fetch(`http://${host}:${port}/status`);
      if (res.ok) return;
    } catch {}
    await new Promise((r) => setTimeout(r, 100));
  }
  throw new Error("WebKitWebDriver did not start");
}

// `binary`: another copy of the program (tests that install updates into it).
// `launcher` prefixes the driver's command (say, to run it in another
// network namespace, where it listens on `driverHost` for this process).
export async function startApp({ args = [], env = {}, binary = appBinary, launcher = [], driverHost = "127.0.0.1" } = {}) {
  const port = await freePort();
  // Each session logs into a folder of its own (unless the test names one),
  // so that when its application ends the log says why.
  const ownState = env.XDG_STATE_HOME ? undefined : mkdtempSync(join(tmpdir(), "orvelle-state-"));
  if (ownState) env = { ...env, XDG_STATE_HOME: ownState };
  const hostOption = driverHost === "127.0.0.1" ? [] : ["--host=all"];
  const command = [...launcher, "WebKitWebDriver", `--port=${port}`, ...hostOption];
  const driver = spawn(command[0], command.slice(1), {
    stdio: ["ignore", "inherit", "inherit"],
    env: { ...process.env, ...env },
  });
  await waitForDriver(port, driverHost);
  const browser = await remote({
    hostname: driverHost,
    port,
    logLevel: "error",
    capabilities: {
      "webkitgtk:browserOptions": { binary, args: ["--automation", ...args] },
    },
  });
  const logFolder = join(env.XDG_STATE_HOME, "org.orvelle.Orvelle", "logs");
  const watch = watchApplication(driver.pid, logFolder);
  reportLostSession(browser, driver.pid, logFolder);
  return {
    browser,
    // The driver starts the application as its own child.
    driverPid: driver.pid,
    // A session whose application no longer answers must not hold the run:
    // after a bounded wait the application (the driver's child) is killed too.
    async stop() {
      clearInterval(watch);
      await Promise.race([browser.deleteSession().catch(() => {}), new Promise((done) => setTimeout(done, 15000))]);
      spawnSync("pkill", ["-KILL", "-P", String(driver.pid)]);
      driver.kill();
      if (ownState) rmSync(ownState, { recursive: true, force: true });
    },
  };
}

// The driver's child is the application. Once it ends, every call on its
// session fails with "invalid session id", which says nothing of why: say
// that it ended, every second until the session stops, so that the last
// lines before a failed test show it.
function watchApplication(driverPid, logFolder) {
  let pid;
  let goneSince;
  const timer = setInterval(() => {
    if (pid === undefined) {
      pid = childProcesses(driverPid)[0]?.pid;
      return;
    }
    if (existsSync(`/proc/${pid}`)) return;
    if (goneSince === undefined) {
      goneSince = new Date().toISOString();
      console.error(`the last lines of its log:\n${logTail(logFolder)}`);
    }
    console.error(`the application (pid ${pid}) ended at ${goneSince}; calls on its session fail from then on`);
  }, 1000);
  timer.unref();
  return timer;
}

// A call that finds its session gone says at once whether the application
// still runs (the driver lost it) or not, with the log's last lines: the
// second-by-second watch misses an application that ends during the call.
function reportLostSession(browser, driverPid, logFolder) {
  let reported = false;
  browser.on("result", ({ command, result }) => {
    if (reported || !/invalid session id/.test(String(result?.error?.message ?? result?.error ?? ""))) return;
    reported = true;
    const children = childProcesses(driverPid).map((child) => `${child.pid} ${child.command}`);
    console.error(
      `the session ended during "${command}"; the driver's children: ${children.length ? children.join(", ") : "none"} ` +
        `(the driver itself ${existsSync(`/proc/${driverPid}`) ? "runs" : "ended"}); ${machineState()}; ` +
        `the last lines of the application's log:\n${logTail(logFolder)}`,
    );
  });
}

// What the machine had left when the session ended: an application killed
// for want of memory or threads shows here.
function machineState() {
  const mib = (bytes) => Math.round(bytes / 2 ** 20);
  const [, , , tasks] = readFileSync("/proc/loadavg", "utf8").split(" ");
  return `memory ${mib(freemem())} of ${mib(totalmem())} MiB free, tasks running/all ${tasks}`;
}

// The application with its settings and data in folders of its own under
// `folder` (config/, data/): a test starts from nothing and leaves nothing.
export function startAppIn(folder, args = [], { binary } = {}) {
  const env = { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") };
  return startApp({ args, env, ...(binary ? { binary } : {}) });
}

// The processes directly under `pid`, or only those whose command line
// holds `command`: each with its pid and command line.
export function childProcesses(pid, command) {
  try {
    const args = ["-a", "-P", String(pid), ...(command ? ["-f", command] : [])];
    return execFileSync("pgrep", args, { encoding: "utf8" })
      .trim()
      .split("\n")
      .filter(Boolean)
      .map((line) => ({ pid: Number(line.slice(0, line.indexOf(" "))), command: line.slice(line.indexOf(" ") + 1) }));
  } catch {
    return []; // pgrep fails when nothing matches
  }
}

// Everything the application wrote into its log folder, the oldest file first.
export function applicationLog(folder) {
  const logs = readdirSync(folder).filter((name) => name.endsWith(".log")).sort();
  return logs.map((name) => readFileSync(join(folder, name), "utf8").trimEnd()).join("\n");
}

function logTail(folder, lines = 40) {
  try {
    return applicationLog(folder).split("\n").slice(-lines).join("\n");
  } catch (error) {
    return `(no log in ${folder}: ${error.message})`;
  }
}

// Switches to the first window whose page address passes `test`.
export async function switchToWindowWhere(browser, test, description, timeoutMs = 15000) {
  const deadline = Date.now() + timeoutMs;
  while (Date.now() < deadline) {
    for (const handle of await browser.getWindowHandles()) {
      // A window may close between the listing and the switch (the welcome
      // window once a show opens): look at the others.
      const url = await browser
        .switchToWindow(handle)
        .then(() => browser.getUrl())
        .catch(() => null);
      if (url !== null && test(url)) return handle;
    }
    await new Promise((r) => setTimeout(r, 200));
  }
  throw new Error(`No window shows ${description}`);
}

// Switches to the window whose page URL ends with `pagePath`.
export function switchToPage(browser, pagePath, timeoutMs = 15000) {
  return switchToWindowWhere(browser, (url) => url.endsWith(pagePath), pagePath, timeoutMs);
}

// Users run the application under a window manager; the virtual display has
// none. Tests of windows and dialogs run on both desktops: without one, and
// under openbox, started on the display for the enclosing `describe` and
// stopped after it.
import { execFileSync, spawn } from "node:child_process";
import { after, before } from "node:test";

import { pollUntil } from "./app_suite.mjs";

export const desktops = [
  { name: "without a window manager", manager: null },
  { name: "under a window manager (openbox)", manager: "openbox" },
];

// Whether a window manager has announced itself on the display's root
// window, with a window of its own that still exists.
export function windowManagerRunning() {
  const read = (args) => {
    try {
      return execFileSync("xprop", args, { stdio: "pipe" }).toString();
    } catch {
      return "";
    }
  };
  const id = /window id # (0x[0-9a-f]+)/.exec(read(["-root", "_NET_SUPPORTING_WM_CHECK"]))?.[1];
  return id !== undefined && read(["-id", id, "_NET_SUPPORTING_WM_CHECK"]).includes(id);
}

// Registers before the application's own hooks so that the manager runs
// before the application starts; `manager` null checks that none runs.
export function windowManagerPerSuite(manager) {
  let process;
  before(async () => {
    if (!manager) {
      if (windowManagerRunning()) throw new Error("a window manager runs on the display already");
      return;
    }
    process = spawn(manager, ["--sm-disable"], { stdio: ["ignore", "ignore", "pipe"] });
    let errors = "";
    process.stderr.on("data", (chunk) => (errors += chunk));
    await pollUntil(() => windowManagerRunning(), `${manager} did not start: ${errors}`, 10000);
  });
  after(async () => {
    if (!process || process.exitCode !== null) return;
    const ended = new Promise((done) => process.once("exit", done));
    process.kill("SIGTERM");
    await ended;
    // It takes its announcement away as it ends; a later suite may want none.
    await pollUntil(() => !windowManagerRunning(), `${manager} left its announcement behind`, 5000);
  });
}

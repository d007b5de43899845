// Page processes that end under the running program, with two shows open,
// each with an edit not yet saved (made over OSC, so that it lives only in
// the core): a page process killed while its window starts does not take
// the program down, and that window's page starts again; a page that ends
// twice within a minute comes back after a wait, with a notice in its
// window. Afterwards Save from each show's menu writes what the core holds.
// No driver: the web engine ends a driver's session when a page process of
// it ends. Windows are found and keys pressed with xdotool; screenshots in
// build/test-output.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, afterEach, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { applicationLog, childProcesses } from "./support/app_driver.mjs";
import { pollUntil as waitFor } from "./support/app_suite.mjs";
import { appBinary, outDir } from "./support/paths.mjs";
import { freeUdpPort } from "./support/udp_ports.mjs";

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const FIRST_CUE = "0190a1b2-0000-7000-8000-000000000001";

// The fixture's show with only its script window, at `place`, and its OSC
// server on this computer at `port` (so that it starts without asking).
function show(place, port) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.backendData.networking.osc_server_socket = `127.0.0.1:${port}`;
  for (const user of Object.values(file.showFile.userSettingsByUsername))
    user.viewSettings.documentWindowStates = { Pdf: { ...place, isOpen: true } };
  return JSON.stringify(file);
}

const notesOnDisk = (path) => JSON.parse(readFileSync(path, "utf8")).showFile.cues[0].cueNotes;

function shownWindows(title) {
  try {
    return execFileSync("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`], { stdio: "pipe" })
      .toString().trim().split("\n").filter(Boolean);
  } catch {
    return [];
  }
}

const pause = (ms) => new Promise((done) => setTimeout(done, ms));

// The processes the program started itself, by pid.
function childrenOf(pid) {
  try {
    return readFileSync(`/proc/${pid}/task/${pid}/children`, "utf8").trim().split(" ").filter(Boolean).map(Number);
  } catch {
    return [];
  }
}

describe("page processes that end under the program", () => {
  let app;
  let home;
  let shows;
  let ports;
  afterEach(async () => {
    if (app && app.exitCode === null && app.signalCode === null) {
      app.kill("SIGKILL");
      await app.exited;
    }
  });
  after(() => rmSync(home, { recursive: true, force: true }));

  // Two shows open, each with an edit the page has not saved.
  async function startWithTwoEditedShows() {
    home = mkdtempSync(join(tmpdir(), "orvelle-page-processes-"));
    ports = [await freeUdpPort(), await freeUdpPort()];
    shows = ["First", "Second"].map((name, i) => {
      const path = join(home, `${name}.shw`);
      writeFileSync(path, show(i === 0 ? { x: 20, y: 20, width: 760, height: 560 } : { x: 800, y: 300, width: 760, height: 560 }, ports[i]));
      return path;
    });
    const env = { ...process.env, HOME: home, XDG_CONFIG_HOME: join(home, "config"), XDG_STATE_HOME: join(home, "state") };
    app = spawn(appBinary, shows, { env, stdio: ["ignore", "ignore", "inherit"] });
    app.exited = new Promise((done) => app.on("exit", (code, signal) => done({ code, signal })));
    for (const name of ["First", "Second"])
      await waitFor(() => shownWindows(`${name}\\.shw`).length === 1, `${name}.shw did not open`, 30000);
    for (const [i, name] of ["First", "Second"].entries()) {
      execFileSync("oscsend", ["127.0.0.1", String(ports[i]), `/orvelle/cue/id/${FIRST_CUE}/set`, "s", JSON.stringify({ cueNotes: `${name} edit` })]);
      await waitFor(() => shownWindows(`${name}\\.shw - edited`).length === 1, `${name}.shw did not take its edit`);
    }
  }

  const log = () => applicationLog(join(home, "state/org.orvelle.Orvelle/logs"));
  const pages = () => childProcesses(app.pid, "/WebKitWebProcess ").map((page) => page.pid);

  // Save from the show's menu (its shortcut, pressed in its window) until the
  // file holds the show's edit: a page still loading does not hear the first.
  async function saveFromMenu(name, index) {
    await waitFor(async () => {
      const [window] = shownWindows(`${name}\\.shw( - edited)?`);
      if (!window) return false;
      execFileSync("xdotool", ["windowraise", window]);
      execFileSync("xdotool", ["windowfocus", "--sync", window]);
      execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+s"]);
      const deadline = Date.now() + 3000;
      while (Date.now() < deadline) {
        if (notesOnDisk(shows[index]) === `${name} edit`) return true;
        await pause(200);
      }
      return false;
    }, `Save from the menu did not write ${name}'s edit`, 40000);
    await waitFor(() => shownWindows(`${name}\\.shw`).length === 1, `${name}.shw was not marked saved`);
  }

  const shot = (name) => {
    mkdirSync(outDir, { recursive: true });
    execFileSync("import", ["-window", "root", join(outDir, name)]);
  };

  it("survives a page process that ends while its window starts, and starts that window's page again", async () => {
    await startWithTwoEditedShows();
    // A new window (New, from the first show's menu) whose page process is
    // killed the moment it is started, before it could say that it runs.
    for (let attempt = 0; attempt < 5 && !/ended before it had started/.test(log()); attempt++) {
      // Each try opens the welcome window anew: one left by a try whose kill came late is closed.
      for (const welcome of shownWindows("Orvelle")) {
        execFileSync("xdotool", ["windowfocus", "--sync", welcome]);
        execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+w"]);
      }
      await waitFor(() => shownWindows("Orvelle").length === 0, "the welcome window stayed open");
      const known = new Set(childrenOf(app.pid));
      const [window] = shownWindows("First\\.shw - edited");
      execFileSync("xdotool", ["windowfocus", "--sync", window]);
      execFileSync("xdotool", ["key", "--clearmodifiers", "ctrl+n"]);
      let killed;
      const deadline = Date.now() + 5000;
      while (killed === undefined && Date.now() < deadline) {
        const fresh = childrenOf(app.pid).find((pid) => !known.has(pid));
        if (fresh !== undefined) {
          process.kill(fresh, "SIGKILL");
          killed = fresh;
        }
        await new Promise((done) => setImmediate(done));
      }
      assert.notEqual(killed, undefined, "no page process started for the new window");
      await pause(3000);
      assert.ok(app.exitCode === null && app.signalCode === null, `the program ended: ${log().split("\n").slice(-5).join("\n")}`);
    }
    assert.match(log(), /A page process ended before it had started/);
    assert.match(log(), /The page of window Welcome did not start; starting it again/);
    // The welcome window comes with a page process of its own again.
    await waitFor(() => shownWindows("Orvelle").length === 1, "the welcome window is not shown");
    await pause(2000);
    shot("page-process-ended-at-start.png");
    for (const [i, name] of ["First", "Second"].entries()) await saveFromMenu(name, i);
    assert.ok(app.exitCode === null && app.signalCode === null, "the program ended");
  });

  it("brings a page that ends twice within a minute back after a wait, with a notice, and Save still writes the show", async () => {
    await startWithTwoEditedShows();
    await waitFor(() => pages().length >= 2, "the shows' pages did not start");
    await pause(3000);
    // One show's page process ends; the process that comes back is that
    // window's, and it ends too, soon after its page loaded.
    let seen = new Set(pages());
    let target = [...seen][0];
    for (let end = 1; end <= 2; end++) {
      process.kill(target, "SIGKILL");
      await waitFor(() => pages().some((pid) => !seen.has(pid)), `no page process came back after end ${end}`, 20000);
      target = pages().find((pid) => !seen.has(pid));
      seen = new Set([...seen, ...pages()]);
      if (end === 1) await pause(3000);
    }
    assert.match(log(), /again within a minute; loading the page again in 1 s/);
    shot("page-process-ended-twice.png");
    assert.ok(app.exitCode === null && app.signalCode === null, "the program ended with its page");
    for (const [i, name] of ["First", "Second"].entries()) await saveFromMenu(name, i);
    assert.ok(existsSync(shows[0]));
  });
});

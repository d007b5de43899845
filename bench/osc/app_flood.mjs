// A flood of OSC into one show in the real application under a virtual
// display, with both OSC log windows open: one address sends "/orvelle/go"
// with a sequence number and "/orvelle/version" in turn, paced at
// OSC_APP_FLOOD_RATE datagrams/s (default 100,000) for OSC_APP_FLOOD_SECONDS
// (default 60), while another address asks "/orvelle/version" ten times a
// second (goal: at least 95 % answered within 50 ms), the script page reads
// the received log twice a second and saves the show every three seconds
// (page commands: goal within 100 ms). Every second it samples the core's
// and each page process's proportional set size (goal: flat).
// OSC_APP_FLOOD_APP names another build of the application to run (a
// stripped copy of the one before a change). OSC_APP_FLOOD_OFF switches
// parts of the pages off to see what each one costs, a comma-separated list
// of: "log-windows" (the log windows drop their updates unread),
// "log-tables" (they read them but hand them to nobody), "log-hidden"
// (their tables render every update shown but are not laid out),
// "log-paced" (they read every update but hand on at most one every
// 250 ms, as if the core sent no more), "widget" (the
// script page's log widget hears no updates), "behaviours" (the script
// page carries out no control behaviour). Run from web/ (see run).
import { spawn } from "node:child_process";
import { createSocket } from "node:dgram";
import { readFileSync, rmSync } from "node:fs";
import { join } from "node:path";

import { call } from "../../web/tests/support/core_calls.mjs";
import { FIXTURE_SHOW, openShowInApp } from "../../web/tests/support/fixture_show.mjs";
import { showWithoutOscServer } from "../../web/tests/support/show_files.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { freeUdpPort } from "../../web/tests/support/udp_ports.mjs";
import { applicationTree, loadLine, median, percentile, printTable, pssKb, roleOf, sleep } from "../support/real_app.mjs";

const RATE = Number(process.env.OSC_APP_FLOOD_RATE ?? 100000);
const SECONDS = Number(process.env.OSC_APP_FLOOD_SECONDS ?? 60);
// "version": the flood without "/orvelle/go", so without control behaviours for the script page.
const ONLY_VERSION = process.env.OSC_APP_FLOOD_MESSAGES === "version";
const BINARY = process.env.OSC_APP_FLOOD_APP;
const OFF = new Set((process.env.OSC_APP_FLOOD_OFF ?? "").split(",").filter(Boolean));

// The flooding address: the paced sender of bench/osc (one connected socket,
// a batch of datagrams per system call), which prints what it sent.
function flood(port) {
  const sender = join(buildDir, "bench", "osc", "osc_flood_sender");
  const args = ["127.0.0.1", String(port), String(RATE), String(SECONDS), ...(ONLY_VERSION ? ["version"] : [])];
  const child = spawn(sender, args, { stdio: ["ignore", "pipe", "inherit"] });
  let output = "";
  child.stdout.on("data", (chunk) => (output += chunk));
  return new Promise((done) => child.on("exit", () => {
    const [sent, took] = output.trim().split(" ").map(Number);
    done({ sent, took });
  }));
}

// The other address: "/orvelle/version" every 100 ms, each from a socket of
// its own (another address than the flood's, as one other sender would be),
// so that an answer is matched with its own request: the answer carries
// nothing to tell them apart, and over one socket a lost request would be
// taken for a delay of every later one. Answers the delays in ms of the
// requests answered within 2 s, and how many were asked.
function probe(port) {
  const request = Buffer.from("/orvelle/version\0\0\0\0,\0\0\0", "binary");
  const answered = [];
  let asked = 0;
  const open = new Set();
  const ask = () => {
    const socket = createSocket("udp4");
    const at = performance.now();
    asked += 1;
    open.add(socket);
    const done = () => {
      clearTimeout(giveUp);
      if (open.delete(socket)) socket.close();
    };
    const giveUp = setTimeout(done, 2000);
    socket.on("message", () => {
      answered.push(performance.now() - at);
      done();
    });
    socket.send(request, port, "127.0.0.1");
  };
  const timer = setInterval(ask, 100);
  return {
    async stop() {
      clearInterval(timer);
      await sleep(2100);
      return { asked, answered };
    },
  };
}

// Datagrams the system dropped at the server's socket (its receive buffer
// full), from /proc/net/udp: a request dropped there never reaches the show.
function socketDrops(port) {
  const local = `0100007F:${port.toString(16).toUpperCase().padStart(4, "0")}`;
  for (const line of readFileSync("/proc/net/udp", "utf8").split("\n").slice(1)) {
    const fields = line.trim().split(/\s+/);
    if (fields[1] === local) return Number(fields.at(-1));
  }
  return NaN;
}

// The script page reads the received log twice a second and saves the show
// (`showFile`, as a page sends it) every three seconds, through the page
// commands' road, each time from the page's own clock; stop() answers the
// delays of each in ms.
async function pageCommands(browser, showFile) {
  await browser.execute((show) => {
    const timed = (command, body, into) => {
      const at = performance.now();
      fetch(`/__ipc/${command}`, { method: "POST", headers: { "Content-Type": "application/json" }, body })
        .then((res) => res.json())
        .then(() => into.push(performance.now() - at));
    };
    const saveBody = JSON.stringify({ showFile: show });
    window.__floodCommands = { reads: [], saves: [] };
    window.__floodTimers = [
      setInterval(() => timed("get_osc_message_log_command", "{}", window.__floodCommands.reads), 500),
      setInterval(() => timed("save_showfile_command", saveBody, window.__floodCommands.saves), 3000),
    ];
  }, showFile);
  return {
    async stop() {
      await sleep(500);
      return browser.execute(() => {
        for (const timer of window.__floodTimers) clearInterval(timer);
        return window.__floodCommands;
      });
    },
  };
}

// Puts a filter in front of a page's event delivery: the events named in
// `dropped` reach nobody (read all the same); with `unread` none is read.
function dropEvents(browser, dropped, unread = false) {
  return browser.execute(
    (names, none) => {
      const deliver = window.__orvelleDeliverEventValue;
      window.__orvelleDeliverEventValue = none ? undefined : (name, payload, ids) => names.includes(name) || deliver(name, payload, ids);
    },
    dropped,
    unread,
  );
}

async function switchPartsOff(browser, script) {
  for (const handle of await browser.getWindowHandles()) {
    await browser.switchToWindow(handle);
    const url = await browser.getUrl();
    if (handle === script) {
      const dropped = [...(OFF.has("widget") ? ["osc_send_log_message"] : []), ...(OFF.has("behaviours") ? ["osc_ui_behavior"] : [])];
      if (dropped.length) await dropEvents(browser, dropped);
    } else if (url.includes("oscLog")) {
      if (OFF.has("log-windows")) await dropEvents(browser, [], true);
      else if (OFF.has("log-tables")) await dropEvents(browser, ["osc_log_message", "osc_send_log_message"]);
      if (OFF.has("log-paced")) {
        await browser.execute(() => {
          const deliver = window.__orvelleDeliverEventValue;
          let last = 0;
          window.__orvelleDeliverEventValue = (name, payload, ids) => {
            if (performance.now() - last < 250) return;
            last = performance.now();
            deliver(name, payload, ids);
          };
        });
      }
      if (OFF.has("log-hidden")) await browser.execute(() => document.head.append(Object.assign(document.createElement("style"), { textContent: ".osc-log { display: none; }" })));
    }
  }
}

// The application's processes and their roles, found once: finding them
// runs programs, which would hold up this process's timers (the probe's)
// every second.
function processesOf(driverPid) {
  return applicationTree(driverPid).map((pid) => ({ pid, role: roleOf(pid) }));
}

// PSS of the core and of each page process, in MB (file reads only).
function memory(processes) {
  const sample = { app: 0, pages: [] };
  for (const { pid, role } of processes) {
    if (role === "app") sample.app = pssKb(pid) / 1024;
    if (role === "page") sample.pages.push(pssKb(pid) / 1024);
  }
  return sample;
}

const mb = (value) => `${value.toFixed(0)} MB`;

async function main() {
  const serverPort = await freeUdpPort();
  const file = showWithoutOscServer(FIXTURE_SHOW);
  file.backendData.networking = { osc_server_socket: `127.0.0.1:${serverPort}`, osc_server_state: "Enabled" };
  const loadAtStart = loadLine();
  const { app, folder, script } = await openShowInApp(file, { prefix: "osc-flood", waitForPdf: false, binary: BINARY });
  try {
    const fromScript = async (name, args) => {
      await app.browser.switchToWindow(script);
      return call(app.browser, name, args);
    };
    for (let i = 0; i < 200 && (await fromScript("get_server_status")).body !== true; i++) await sleep(100);
    for (const name of ["open_osc_log_window_command", "open_outgoing_osc_log_window_command"]) await fromScript(name);
    await sleep(3000);  // both log pages loaded
    if (OFF.size) await switchPartsOff(app.browser, script);
    const processes = processesOf(app.driverPid);
    const before = memory(processes);
    const samples = [];
    const sampler = setInterval(() => samples.push(memory(processes)), 1000);
    await app.browser.switchToWindow(script);
    const commands = await pageCommands(app.browser, file.showFile);
    const dropsBefore = socketDrops(serverPort);
    const asking = probe(serverPort);
    const flooded = await flood(serverPort);
    const dropped = socketDrops(serverPort) - dropsBefore;
    const { asked, answered } = await asking.stop();
    const { reads: commandMs, saves: saveMs } = await commands.stop();
    clearInterval(sampler);
    await sleep(5000);
    const after = memory(processes);
    const inTime = answered.filter((ms) => ms <= 50).length;
    const peakApp = Math.max(before.app, ...samples.map((s) => s.app));
    const pageSum = (s) => s.pages.reduce((a, b) => a + b, 0);
    const peakPages = Math.max(pageSum(before), ...samples.map(pageSum));
    printTable(`OSC flood into one show in the application, both log windows open${OFF.size ? `, off: ${[...OFF].join(", ")}` : ""} (load ${loadAtStart} at start, ${loadLine()} at end)`, [
      ["flood sent", `${ONLY_VERSION ? "/orvelle/version only: " : ""}${flooded.sent} datagrams in ${flooded.took.toFixed(1)} s (${(flooded.sent / flooded.took).toFixed(0)}/s)`, `>= ${RATE}/s`],
      ["other address's version requests", `${answered.length} of ${asked} answered, ${inTime} within 50 ms (${((100 * inTime) / Math.max(1, asked)).toFixed(1)} %)`, ">= 95 % within 50 ms"],
      ["their answer delay", `median ${median(answered).toFixed(1)} ms, p95 ${percentile(answered, 0.95).toFixed(1)} ms, largest ${Math.max(0, ...answered).toFixed(1)} ms`],
      ["datagrams the system dropped at the server's socket", `${dropped}`],
      ["a page command (reading the received log)", `${commandMs.length} answered: median ${median(commandMs).toFixed(1)} ms, largest ${Math.max(0, ...commandMs).toFixed(1)} ms`, "<= 100 ms"],
      ["a save from the script page", `${saveMs.length} answered: median ${median(saveMs).toFixed(1)} ms, largest ${Math.max(0, ...saveMs).toFixed(1)} ms`, "<= 100 ms"],
      ["core PSS", `${mb(before.app)} before, peak ${mb(peakApp)}, ${mb(after.app)} 5 s after`, "flat"],
      ["page processes' PSS (all)", `${mb(pageSum(before))} before (${before.pages.length} processes), peak ${mb(peakPages)}, ${mb(pageSum(after))} 5 s after`, "flat"],
      ["each page process's PSS", before.pages.map((_, i) => `${mb(before.pages[i])} → peak ${mb(Math.max(...samples.map((s) => s.pages[i] ?? 0)))} → ${mb(after.pages[i] ?? 0)}`).join(", ")],
      ["per second (core / pages)", samples.map((s) => `${s.app.toFixed(0)}/${pageSum(s).toFixed(0)}`).join(" ")],
      ["per second (each page)", samples.map((s) => s.pages.map((page) => page.toFixed(0)).join("+")).join(" ")],
    ]);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

// What the page benchmarks share when they run in the real application
// (WebKitGTK under a virtual display, as users run it): the large show, the
// application's processes with their memory and CPU time, the machine's load,
// frame times while scrolling, and one way to print a table.
import { mkdirSync, readFileSync, readdirSync, writeFileSync } from "node:fs";
import { loadavg } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { childProcesses, startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { scannedScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));

export const median = (values) => (values.length ? [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)] : NaN);
export const percentile = (values, p) =>
  values.length ? [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))] : NaN;
export const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// The 300-page scanned script (made once into the build tree) and its path;
// `pageByPage`: the same written page by page (see scannedScriptPdf).
export function largeScript(pages, { pageByPage = false } = {}) {
  return scannedScriptPdf(join(buildDir, "bench", "script_view"), pages, { pageByPage });
}

// Writes the large show: `pages` scanned pages, `cues` cues, the default user
// in `mode` at `zoom`, the script written page by page with `pageByPage`;
// `adjust(show)` changes the show before it is written. Answers the file's
// size in bytes.
export async function writeLargeShow(path, { pages, cues, mode = "editMode", zoom = 0.75, pageByPage = false, adjust = () => {} }) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = readFileSync(await largeScript(pages, { pageByPage })).toString("base64");
  const show = scriptShow({ zoom, mode });
  show.cues = manyCues({ pages, count: cues });
  adjust(show, file);
  file.showFile = show;
  // No question about the OSC server at opening.
  file.backendData.networking.osc_server_state = "Disabled";
  const text = JSON.stringify(file);
  writeFileSync(path, text);
  return Buffer.byteLength(text);
}

// A settings file in the configuration folder `config` (the application's
// XDG_CONFIG_HOME) that draws the script's content in `theme` ("light",
// "dark" or "followAppTheme"); the store keeps each value as JSON text.
export function writeContentTheme(config, theme) {
  const folder = join(config, "org.orvelle.Orvelle");
  mkdirSync(folder, { recursive: true });
  writeFileSync(join(folder, "orvelle-settings.json"), JSON.stringify({ "pdf-content-theme-preference": JSON.stringify(theme) }));
}

// The machine's load averages (1, 5 and 15 minutes), as a benchmark prints them.
export function loadLine() {
  return loadavg()
    .map((load) => load.toFixed(1))
    .join(" / ");
}

// A process and everything under it.
export function processTree(rootPid) {
  const tree = [];
  const visit = (pid) => {
    tree.push(pid);
    for (const child of childProcesses(pid)) visit(child.pid);
  };
  visit(rootPid);
  return tree;
}

// The application's process (the driver's child) and everything under it.
export function applicationTree(driverPid) {
  const app = childProcesses(driverPid)[0];
  return app ? processTree(app.pid) : [];
}

function processName(pid) {
  try {
    return /^Name:\s+(.*)$/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))?.[1] ?? "";
  } catch {
    return "";
  }
}

// A short name for each process of the application: "app", "page", "network"…
export function roleOf(pid) {
  const name = processName(pid);
  if (name.startsWith("WebKitWebProces")) return "page";
  if (name.startsWith("WebKitNetworkPr")) return "network";
  if (name.startsWith("WebKitGPUProces")) return "gpu";
  // Another build to compare runs under its file's name ("orvelle-cf36b94").
  return name === "orvelle" || name.startsWith("orvelle-") ? "app" : name;
}

// CPU seconds of the whole tree by process and thread name (see threadCpu).
export function treeThreadCpu(driverPid) {
  return threadCpu(applicationTree(driverPid), roleOf);
}

// The page processes of the application (WebKit's web processes).
export function pageProcesses(driverPid) {
  return applicationTree(driverPid).filter(isPageProcess);
}

const isPageProcess = (pid) => processName(pid).startsWith("WebKitWebProces");

// Proportional set size of one process in kB (0 once it is gone).
export function pssKb(pid) {
  try {
    return Number(/^Pss:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// The anonymous share of a process's PSS in kB: its own memory, apart from
// the shared libraries' pages, whose resident share moves with the machine's
// page cache.
function anonymousPssKb(pid) {
  try {
    return Number(/^Pss_Anon:\s+(\d+)/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))?.[1] ?? 0);
  } catch {
    return 0;
  }
}

// The whole tree's PSS, its anonymous share and the largest page process's
// PSS, in MB, and each process's with its anonymous share ("app 180
// (anonymous 110), page 256 (…)").
export function treeMemory(driverPid) {
  return memoryOf(applicationTree(driverPid));
}

// The same for the tree under any process (the engine's floor, say).
export function processTreeMemory(rootPid) {
  return memoryOf(processTree(rootPid));
}

function memoryOf(tree) {
  const pages = new Set(tree.filter(isPageProcess));
  let total = 0;
  let anonymous = 0;
  let page = 0;
  const parts = [];
  for (const pid of tree) {
    const kb = pssKb(pid);
    const anonymousKb = anonymousPssKb(pid);
    total += kb;
    anonymous += anonymousKb;
    if (pages.has(pid)) page = Math.max(page, kb);
    parts.push(`${roleOf(pid)} ${(kb / 1024).toFixed(0)} (anonymous ${(anonymousKb / 1024).toFixed(0)})`);
  }
  return { totalMb: total / 1024, anonymousMb: anonymous / 1024, pageMb: page / 1024, byProcess: parts.join(", ") };
}

// Resident MB of the anonymous mappings of about `bytes` (a buffer of that
// size mapped on its own, as a whole file's bytes are), by process
// ("app 81.6, page 17.6"): where copies of a large file are held.
export function heldCopies(driverPid, bytes) {
  const parts = [];
  for (const pid of applicationTree(driverPid)) {
    let text = "";
    try {
      text = readFileSync(`/proc/${pid}/smaps`, "utf8");
    } catch {
      continue;
    }
    let matches = false;
    let kb = 0;
    for (const line of text.split("\n")) {
      const mapping = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \S+\s*(\S*)/.exec(line);
      if (mapping) {
        const size = parseInt(mapping[2], 16) - parseInt(mapping[1], 16);
        matches = mapping[3] === "" && size >= bytes && size <= bytes + (2 << 20);
        continue;
      }
      const rss = /^Rss:\s+(\d+)/.exec(line);
      if (rss && matches) kb += Number(rss[1]);
    }
    if (kb > 0) parts.push(`${roleOf(pid)} ${(kb / 1024).toFixed(1)}`);
  }
  return parts.join(", ") || "none";
}

// Closes the blank window a WebDriver session opens in the application for
// itself (a user's run has none, nor its page process), and comes back to
// the window whose path is `keep`.
export async function closeSessionWindow(browser, keep) {
  for (const handle of await browser.getWindowHandles()) {
    await browser.switchToWindow(handle);
    if ((await browser.getUrl()).includes("/__automation/")) await browser.closeWindow();
  }
  for (const handle of await browser.getWindowHandles()) {
    await browser.switchToWindow(handle);
    if ((await browser.getUrl()).includes(keep)) return;
  }
  throw new Error(`no window shows ${keep}`);
}

// Launches the application (`binary`, or the build's) with the show at
// `path`, its settings in `folder`, and waits up to `timeout` ms until page
// 1 of its script is drawn; then closes the session's own window and lets
// the opening settle for 3 s, so that the tree is what a user's run has.
// Answers the started application; the caller stops it.
export async function openShowSettled(folder, path, { binary, timeout = 60000 } = {}) {
  const app = await startApp({ ...(binary ? { binary } : {}), args: [path], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  try {
    const { browser } = app;
    await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    await browser.waitUntil(() => browser.execute(() => document.querySelector(".pdfViewer .page[data-page-number='1'][data-loaded='true']") !== null), {
      timeout,
      interval: 100,
      timeoutMsg: `page 1 of ${path} never showed`,
    });
    await closeSessionWindow(browser, "/pages/orvelle/");
    await sleep(3000);
    return app;
  } catch (error) {
    await app.stop();
    throw error;
  }
}

// CPU seconds of one thread name ("page: main") between two `threadCpu` readings.
export function threadSeconds(before, after, key) {
  return (after.get(key) ?? 0) - (before.get(key) ?? 0);
}

const TICKS_PER_SECOND = 100;

// CPU time (user + system) of a process in seconds.
export function cpuSeconds(pid) {
  try {
    const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
    return (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND;
  } catch {
    return 0;
  }
}

// CPU seconds of every thread of the processes, summed by process and thread
// name ("page: llvmpipe", "app: main"), numbers in names dropped.
export function threadCpu(pids, names) {
  const totals = new Map();
  for (const pid of pids) {
    let threads = [];
    try {
      threads = readdirSync(`/proc/${pid}/task`);
    } catch {
      continue;
    }
    for (const tid of threads) {
      try {
        const stat = readFileSync(`/proc/${pid}/task/${tid}/stat`, "utf8");
        const comm = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
        const fields = stat.slice(stat.lastIndexOf(") ") + 2).split(" ");
        const thread = tid === String(pid) ? "main" : comm.replace(/[-_ ]?\d+$/, "").trim();
        const key = `${names(pid)}: ${thread}`;
        totals.set(key, (totals.get(key) ?? 0) + (Number(fields[11]) + Number(fields[12])) / TICKS_PER_SECOND);
      } catch {
        // gone meanwhile
      }
    }
  }
  return totals;
}

// Where the CPU went between two `threadCpu` readings, largest first: "name 1.2 s".
export function cpuSpent(before, after, limit = 8) {
  return [...after]
    .map(([key, seconds]) => [key, seconds - (before.get(key) ?? 0)])
    .filter(([, seconds]) => seconds >= 0.05)
    .sort((a, b) => b[1] - a[1])
    .slice(0, limit)
    .map(([key, seconds]) => `${key} ${seconds.toFixed(1)} s`)
    .join(", ");
}

// The CPU share (percent of one core) of the busiest of the processes over
// `ms`, and the threads of the processes that spent it ("page: main 0.3 s").
export async function cpuShareByThread(pids, ms) {
  const before = pids.map(cpuSeconds);
  const threadsBefore = threadCpu(pids, roleOf);
  await sleep(ms);
  const used = pids.map((pid, i) => cpuSeconds(pid) - before[i]);
  return { share: (Math.max(0, ...used) / (ms / 1000)) * 100, threads: cpuSpent(threadsBefore, threadCpu(pids, roleOf), 4) };
}

// When a process started, in ms since the epoch (to the clock tick). The
// boot's moment comes from the time since boot, which has hundredths of a
// second: the kernel's boot time in whole seconds would put every launch up
// to a second early.
export function startedAtMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  const boot = Date.now() - Number(readFileSync("/proc/uptime", "utf8").split(" ")[0]) * 1000;
  return boot + (Number(fields[19]) / TICKS_PER_SECOND) * 1000;
}

// Scrolls an element of the current window from top to bottom, `step`
// pixels per frame (at most `maxFrames` frames), and answers each frame's
// time (ms) and whether it got to the end within `limitMs`. Runs in the page.
// With `shown` ({ item, drawn } selectors), every fifth frame also counts the
// items in sight and those of them whose drawing is in place: a frame time
// means little if what came into view was never drawn.
export async function scrollEndToEnd(browser, selector, step, limitMs = 600000, maxFrames = 1e9, shown = undefined) {
  await browser.execute(
    (selector, step, limitMs, maxFrames, shown) => {
      const area = document.querySelector(selector);
      area.scrollTop = 0;
      const run = { times: [], done: false, reachedEnd: false, inSight: 0, drawn: 0 };
      window.__scrollRun = run;
      const started = performance.now();
      let last = started;
      const countShown = () => {
        const view = area.getBoundingClientRect();
        for (const item of area.querySelectorAll(shown.item)) {
          const box = item.getBoundingClientRect();
          if (box.bottom <= view.top || box.top >= view.bottom) continue;
          run.inSight += 1;
          if (item.querySelector(shown.drawn)) run.drawn += 1;
        }
      };
      const tick = (now) => {
        run.times.push(now - last);
        last = now;
        if (shown && run.times.length % 5 === 0) countShown();
        const atEnd = area.scrollTop + area.clientHeight >= area.scrollHeight - 1;
        if (atEnd || now - started > limitMs || run.times.length > maxFrames) {
          run.reachedEnd = atEnd;
          run.done = true;
          return;
        }
        area.scrollTop += step;
        requestAnimationFrame(tick);
      };
      requestAnimationFrame(tick);
    },
    selector,
    step,
    limitMs,
    maxFrames,
    shown,
  );
  await browser.waitUntil(() => browser.execute(() => window.__scrollRun.done), { timeout: limitMs + 60000, interval: 500 });
  const run = await browser.execute(() => window.__scrollRun);
  // The first two frames hold the set-up.
  return { times: run.times.slice(2), reachedEnd: run.reachedEnd, inSight: run.inSight, drawn: run.drawn };
}

export function frameSummary(times) {
  return `median ${median(times).toFixed(1)} ms, p95 ${percentile(times, 0.95).toFixed(1)} ms, ${times.length} frames`;
}

// Prints rows of [what, value, goal] as one table, with the load it ran at.
export function printTable(title, rows) {
  console.log(title);
  const width = Math.max(...rows.map((row) => row[0].length));
  for (const [what, value, goal] of rows) console.log(`  ${what.padEnd(width)}  ${value}${goal ? `   [goal ${goal}]` : ""}`);
}


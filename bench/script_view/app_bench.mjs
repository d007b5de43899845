// The script view on a 300-page scanned script with 2,000 cues in the real
// application (WebKitGTK under a virtual display): the launch until the
// welcome page is painted, page 1 with its cues after the window shows and
// after the launch, frame times while scrolling end to end, the page
// process's CPU once the view is still, and the memory of the whole process
// tree once open and after two passes, each process with its anonymous
// share, beside the same tree on a one-page show (the floor outside the
// script) and the engine's own tree with a bare page (the floor outside our
// code). The WebDriver session's own blank window is closed first: a user's
// run has neither it nor its page process. Run from web/ (see run).
import { spawn } from "node:child_process";
import { once } from "node:events";
import { mkdtempSync, rmSync, statSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { launchToWelcome, printStages, startMarks } from "../support/app_start.mjs";
import {
  cpuShareByThread,
  frameSummary,
  loadLine,
  pageProcesses,
  printTable,
  scrollEndToEnd,
  sleep,
  startedAtMs,
  treeMemory,
  writeLargeShow,
  applicationTree,
  closeSessionWindow,
  cpuSpent,
  heldCopies,
  largeScript,
  openShowSettled,
  processTreeMemory,
  threadSeconds,
  treeThreadCpu,
  writeContentTheme,
} from "../support/real_app.mjs";


const PAGES = Number(process.env.SCRIPT_BENCH_PAGES ?? 300);
const CUES = Number(process.env.SCRIPT_BENCH_CUES ?? 2000);
const STEP = Number(process.env.SCRIPT_BENCH_STEP ?? 120);
const PASSES = Number(process.env.SCRIPT_BENCH_PASSES ?? 2);
// SCRIPT_BENCH_SCROLL=0 measures the opening only.
const SCROLL = process.env.SCRIPT_BENCH_SCROLL !== "0";
// A pass that has not reached the end by then is reported as unfinished.
const PASS_LIMIT_MS = Number(process.env.SCRIPT_BENCH_PASS_LIMIT_S ?? 300) * 1000;
// Frames of the floor's scroll (0: none).
const FLOOR_FRAMES = Number(process.env.SCRIPT_BENCH_FLOOR_FRAMES ?? 300);
// Another build of the application to measure (a copy kept from before a change).
const BINARY = process.env.SCRIPT_BENCH_APP;
// The script's content theme ("light", "dark" or "followAppTheme"; the settings' default when unset).
const CONTENT_THEME = process.env.SCRIPT_BENCH_CONTENT_THEME;
const binaryOption = BINARY ? { binary: BINARY } : {};

// A page in sight counts as drawn once its canvas shows.
const PAGES_SHOWN = { item: ".pdfViewer .page", drawn: ".canvasWrapper canvas:not([hidden])" };

// Stamps, on the machine clock, when page 1 is first drawn with its cues (checked every frame).
function watchFirstPage() {
  const seen = () => {
    const canvas = document.querySelector(".pdfViewer .page[data-page-number='1'] canvas");
    const drawn = canvas && canvas.width > 0 && document.querySelector(".pdfViewer .page[data-page-number='1'][data-loaded='true']");
    const cues = document.querySelectorAll("#VirtualCuePage1 .cue-slot").length > 0;
    return drawn && cues;
  };
  const check = () => {
    if (!seen()) return requestAnimationFrame(check);
    // The frame that shows them is on screen once this frame's work is done.
    requestAnimationFrame(() => setTimeout(() => (window.__firstPageAt = performance.timeOrigin + performance.now())));
  };
  check();
}

// How the script's content is drawn, as the page has it.
function contentTheme(browser) {
  return browser.execute(() => (document.getElementById("viewerContainer")?.hasAttribute("data-dark-content") ? "drawn dark" : "drawn light"));
}

// The whole tree's PSS once a show is open, page 1 drawn and the opening
// settled, as the large show is measured: the floor of the memory figure
// (the same show on a script of one scanned page with one cue: the engine,
// the application and its pages without the large script), and the large
// show with its script written page by page.
async function openShowMemory(folder, name, showOptions) {
  const path = join(folder, name);
  const fileBytes = await writeLargeShow(path, showOptions);
  const app = await openShowSettled(folder, path, binaryOption);
  try {
    return { ...treeMemory(app.driverPid), fileMb: fileBytes / 1048576 };
  } finally {
    await app.stop();
  }
}

// The floor outside our code: the engine's own process tree, a bare GTK
// window of the script window's size (the show's 1200 x 900) with one web
// view showing a one-line page (`bench/start/engine_floor`), once painted
// and settled as the shows are measured.
async function engineFloorMemory() {
  const floor = spawn(join(buildDir, "bench", "start", "engine_floor"), ["--stay", "1200", "900"], {
    stdio: ["ignore", "pipe", "ignore"],
  });
  try {
    await new Promise((painted, failed) => {
      const limit = setTimeout(() => failed(new Error("the engine's floor never painted")), 60000);
      floor.stdout.on("data", () => {
        clearTimeout(limit);
        painted();
      });
      floor.on("error", failed);
      floor.on("exit", () => failed(new Error("the engine's floor ended before it painted")));
    });
    await sleep(3000);
    return processTreeMemory(floor.pid);
  } finally {
    if (floor.exitCode === null && floor.signalCode === null) {
      floor.kill();
      await once(floor, "exit");
    }
  }
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-script-bench-"));
  const path = join(folder, "Long.shw");
  const fileBytes = await writeLargeShow(path, { pages: PAGES, cues: CUES });
  if (CONTENT_THEME) writeContentTheme(join(folder, "config"), CONTENT_THEME);
  const pdfBytes = statSync(await largeScript(PAGES)).size;
  const loadAtStart = loadLine();
  const welcome = await launchToWelcome(folder, binaryOption);
  const engine = await engineFloorMemory();
  const small = await openShowMemory(folder, "Small.shw", { pages: 1, cues: 1 });
  const pageByPage = await openShowMemory(folder, "PageByPage.shw", { pages: PAGES, cues: CUES, pageByPage: true });
  const app = await startApp({ ...binaryOption, args: [path], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  const { browser } = app;
  try {
    const appPid = applicationTree(app.driverPid)[0];
    const launchedAt = startedAtMs(appPid);
    await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    // The watch starts as soon as the page answers; page 1 is rarely there so early.
    await browser.execute(watchFirstPage);
    await browser.waitUntil(() => browser.execute(() => window.__firstPageAt !== undefined), {
      timeout: 120000,
      interval: 100,
      timeoutMsg: "page 1 never showed with its cues",
    });
    const { firstPageAt, windowShownAt } = await browser.execute(() => ({ firstPageAt: window.__firstPageAt, windowShownAt: performance.timeOrigin }));
    const cuesOnPage1 = await browser.execute(() => document.querySelectorAll("#VirtualCuePage1 .cue-slot").length);
    // The page's own marks of its start, ms from the window showing.
    const marks = await browser.execute(() => performance.getEntriesByType("mark").map((mark) => [Math.round(mark.startTime), mark.name]));
    marks.push([Math.round(firstPageAt - windowShownAt), "page 1 with its cues painted"]);
    const coreStages = await startMarks(browser, launchedAt);
    // From here on the tree is what a user's run has: without the session's own window.
    await closeSessionWindow(browser, "/pages/orvelle/");
    // Let the opening settle before measuring memory.
    await sleep(3000);
    const open = treeMemory(app.driverPid);
    const fileMb = fileBytes / 1048576;
    const rows = [
      ["show", `${PAGES} scanned pages, ${CUES} cues, file ${fileMb.toFixed(1)} MB, zoom 75 %, content ${await contentTheme(browser)}`, ""],
      ["load average at start (1/5/15 min)", loadAtStart, ""],
      ["launch -> welcome page painted", `${welcome.painted.toFixed(0)} ms${welcome.marked ? "" : " (first frame seen)"}; window shown at ${welcome.navigation.toFixed(0)} ms`, "<= 1500 ms"],
      ["window shown -> page 1 with its cues", `${(firstPageAt - windowShownAt).toFixed(0)} ms (${cuesOnPage1} cues)`, "<= 1000 ms"],
      ["launch -> page 1 with its cues", `${(firstPageAt - launchedAt).toFixed(0)} ms`, "<= 2000 ms"],
      ["process tree PSS once open", `${open.totalMb.toFixed(0)} MB (${(open.totalMb / fileMb).toFixed(1)}x the file; MB by process: ${open.byProcess})`, "<= 3x the file"],
      ["the same show, its script written page by page: process tree PSS once open", `${pageByPage.totalMb.toFixed(0)} MB (${(pageByPage.totalMb / pageByPage.fileMb).toFixed(1)}x its file; MB by process: ${pageByPage.byProcess})`, ""],
      ["the script PDF's bytes held once open", `${(pdfBytes / 1048576).toFixed(1)} MB PDF; resident MB by process: ${heldCopies(app.driverPid, pdfBytes)}`, ""],
      ["floor: process tree PSS, the same show on one scanned page", `${small.totalMb.toFixed(0)} MB (MB by process: ${small.byProcess})`, ""],
      ["floor: the engine's own tree, a bare page in a 1200 x 900 window", `${engine.totalMb.toFixed(0)} MB (MB by process: ${engine.byProcess})`, ""],
      // The shared libraries' part of PSS moves with what else runs on the
      // machine between these launches; the anonymous share does not.
      ["process tree PSS by what takes it (its anonymous share)", `the engine ${engine.totalMb.toFixed(0)} MB (${engine.anonymousMb.toFixed(0)}); our core and pages on the one-page show +${(small.totalMb - engine.totalMb).toFixed(0)} MB (+${(small.anonymousMb - engine.anonymousMb).toFixed(0)}); the large show +${(open.totalMb - small.totalMb).toFixed(0)} MB (+${(open.anonymousMb - small.anonymousMb).toFixed(0)})`, ""],
    ];
    if (SCROLL) {
      for (let pass = 1; pass <= PASSES; pass++) {
        const cpuBefore = treeThreadCpu(app.driverPid);
        const { times, reachedEnd, inSight, drawn } = await scrollEndToEnd(browser, "#viewerContainer", STEP, PASS_LIMIT_MS, undefined, PAGES_SHOWN);
        const cpuAfter = treeThreadCpu(app.driverPid);
        const cpuDuring = cpuSpent(cpuBefore, cpuAfter);
        const mainPerFrame = (threadSeconds(cpuBefore, cpuAfter, "page: main") * 1000) / Math.max(1, times.length);
        const pages = pageProcesses(app.driverPid);
        // The page's work once the view is still: CPU over the 2 s after the
        // last scroll, then the 2 s after that, with the threads it went to.
        const settling = await cpuShareByThread(pages, 2000);
        const still = await cpuShareByThread(pages, 2000);
        const memory = treeMemory(app.driverPid);
        rows.push(
          [`pass ${pass}: frames at ${STEP} px per frame`, `${frameSummary(times)}${reachedEnd ? "" : ` (stopped after ${PASS_LIMIT_MS / 1000} s, not at the end)`}`, "median <= 16 ms, p95 <= 33 ms"],
          [`pass ${pass}: pages in sight with their drawing in place (every fifth frame)`, `${drawn} of ${inSight} (${((100 * drawn) / Math.max(1, inSight)).toFixed(0)} %)`, "all"],
          [`pass ${pass}: CPU while scrolling, by thread`, `${cpuDuring}; the page's main thread ${mainPerFrame.toFixed(1)} ms a frame`, ""],
          [`pass ${pass}: page process CPU after the last scroll`, `${settling.share.toFixed(0)} % in 0-2 s, ${still.share.toFixed(0)} % in 2-4 s`, "< 5 % within 2 s"],
          [`pass ${pass}: page process CPU after the last scroll, by thread`, `0-2 s: ${settling.threads || "none"}; 2-4 s: ${still.threads || "none"}`, ""],
          [`pass ${pass}: process tree PSS after it`, `${memory.totalMb.toFixed(0)} MB (${((memory.totalMb / open.totalMb - 1) * 100).toFixed(0)} % over open; MB by process: ${memory.byProcess})`, "<= +10 % after two passes"],
          [`pass ${pass}: the script PDF's bytes held after it`, `resident MB by process: ${heldCopies(app.driverPid, pdfBytes)}`, ""],
        );
      }
    }
    if (SCROLL && FLOOR_FRAMES > 0) {
      // The engine's own share of a frame: the same scroll with the script's
      // content hidden, so that only the view's painting and presenting remain.
      await browser.execute(() => {
        const style = document.createElement("style");
        style.id = "bench-floor";
        style.textContent = "#customDocumentContainer { visibility: hidden !important; }";
        document.head.append(style);
      });
      const cpuBefore = treeThreadCpu(app.driverPid);
      const { times } = await scrollEndToEnd(browser, "#viewerContainer", STEP, 60000, FLOOR_FRAMES);
      const mainPerFrame = (threadSeconds(cpuBefore, treeThreadCpu(app.driverPid), "page: main") * 1000) / Math.max(1, times.length);
      rows.push(["floor: the same scroll, the script's content hidden", `${frameSummary(times)}; the page's main thread ${mainPerFrame.toFixed(1)} ms a frame`, ""]);
    }
    rows.push(["load average at the end", loadLine(), ""]);
    printTable("Script view, real application (WebKitGTK under Xvfb)", rows);
    printStages("  start without a show, ms from the launch:", welcome.stages);
    const pageStages = marks.map(([at, what]) => [at + Math.round(windowShownAt - launchedAt), `page: ${what}`]);
    printStages("  start with the show, ms from the launch:", [...coreStages, ...pageStages].sort((a, b) => a[0] - b[0]));
    console.log("  start of the page, ms from the window showing:");
    for (const [at, what] of marks.sort((a, b) => a[0] - b[0])) console.log(`    ${String(at).padStart(6)}  ${what}`);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

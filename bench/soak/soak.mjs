// The large show opened, scrolled end to end and closed, `SOAK_CYCLES` times
// (default 10), each in a freshly launched application under a virtual
// display: a page process that dies on the way is counted from the
// application's own log (the window reports every page process it lost) and
// from the page processes that vanished between opening and closing. Also
// prints how the application chose to draw its pages, and each cycle as it
// ends (a run cut short keeps what it measured). Run from web/ (see run).
import { existsSync, mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { applicationLog, startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { frameSummary, loadLine, pageProcesses, printTable, scrollEndToEnd, writeLargeShow } from "../support/real_app.mjs";

const CYCLES = Number(process.env.SOAK_CYCLES ?? 10);
const PAGES = Number(process.env.SOAK_PAGES ?? 300);
const CUES = Number(process.env.SOAK_CUES ?? 2000);
const STEP = Number(process.env.SOAK_STEP ?? 120);
const PASS_LIMIT_MS = Number(process.env.SOAK_PASS_LIMIT_S ?? 600) * 1000;

const LOST_PAGE = /The page process of window (\S+) (crashed|went over its memory limit)/g;

async function cycle(path, folder, index) {
  const state = join(folder, `state-${index}`);
  mkdirSync(state, { recursive: true });
  const env = { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data"), XDG_STATE_HOME: state };
  const app = await startApp({ args: [path], env });
  const logFolder = join(state, "org.orvelle.Orvelle", "logs");
  let scroll = { times: [], reachedEnd: false };
  let pagesAtOpen = [];
  let error = "";
  try {
    await switchToPage(app.browser, "/pages/orvelle/index.html", 60000);
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
      { timeout: 120000, interval: 200, timeoutMsg: "the script never showed" },
    );
    pagesAtOpen = pageProcesses(app.driverPid);
    scroll = await scrollEndToEnd(app.browser, "#viewerContainer", STEP, PASS_LIMIT_MS);
  } catch (failure) {
    error = String(failure?.message ?? failure).split("\n")[0];
  }
  const vanished = pagesAtOpen.filter((pid) => !existsSync(`/proc/${pid}`));
  await app.stop();
  const log = existsSync(logFolder) ? applicationLog(logFolder) : "";
  const lost = [...log.matchAll(LOST_PAGE)].map((match) => `${match[1]} ${match[2]}`);
  const drawn = /Pages are drawn ([^\n]*)/.exec(log)?.[1] ?? "(not logged)";
  return { scroll, vanished, lost, drawn, error };
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-soak-"));
  const path = join(folder, "Long.shw");
  const fileBytes = await writeLargeShow(path, { pages: PAGES, cues: CUES });
  const rows = [
    ["show", `${PAGES} scanned pages, ${CUES} cues, file ${(fileBytes / 1048576).toFixed(1)} MB; ${STEP} px per frame`, ""],
    ["load average at start (1/5/15 min)", loadLine(), ""],
  ];
  let crashes = 0;
  let unfinished = 0;
  let drawnAs = "";
  try {
    for (let index = 1; index <= CYCLES; index++) {
      const result = await cycle(path, folder, index);
      drawnAs = result.drawn;
      crashes += result.lost.length + (result.lost.length === 0 ? result.vanished.length : 0);
      if (!result.scroll.reachedEnd) unfinished++;
      const problems = [
        ...result.lost.map((what) => `page process of ${what}`),
        ...(result.lost.length === 0 ? result.vanished.map((pid) => `page process ${pid} vanished`) : []),
        ...(result.error ? [result.error] : []),
        ...(result.scroll.reachedEnd ? [] : ["did not reach the end"]),
      ];
      rows.push([`cycle ${index} (load ${loadLine()})`, `${frameSummary(result.scroll.times)}${problems.length ? `; ${problems.join("; ")}` : ""}`, ""]);
      console.log(`cycle ${index}: ${rows.at(-1)[1]}`);
    }
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
  rows.push(
    ["pages drawn", drawnAs, ""],
    ["page processes lost", `${crashes} in ${CYCLES} cycles; ${unfinished} cycles short of the end`, "0"],
    ["load average at the end", loadLine(), ""],
  );
  printTable("Soak: open the large show, scroll end to end, close (real application, WebKitGTK under Xvfb)", rows);
  process.exitCode = crashes === 0 && unfinished === 0 ? 0 : 1;
}

await main();

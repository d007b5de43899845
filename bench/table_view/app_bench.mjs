// The table view on a show of 5,000 cues in the real application (WebKitGTK
// under a virtual display): the time from switching to the table until its
// rows are painted, frame times while scrolling it end to end with the page
// process's main-thread CPU per frame, and the page's own cue warnings
// check, timed inside the page; last, the floor outside our code: the same
// scroll over a still copy of the scrolling area without its rows, the engine
// painting and presenting the area alone, then that copy as the page's only
// content, scrolled as an element and by the document itself. Run from web/
// (see run).
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { plainScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { frameSummary, loadLine, median, printTable, scrollEndToEnd, sleep, treeThreadCpu } from "../support/real_app.mjs";
import { CUES, PAGES, benchShow, id, switchToTableTimed } from "./bench_show.mjs";

const STEP = Number(process.env.TABLE_BENCH_STEP ?? 120);
const MOUNTS = Number(process.env.TABLE_BENCH_MOUNTS ?? 5);
const CHECKS = Number(process.env.TABLE_BENCH_CHECKS ?? 10);
const FLOOR_FRAMES = Number(process.env.TABLE_BENCH_FLOOR_FRAMES ?? 300);
// Another build of the application (a stripped copy of the one before a change), for a before-and-after run back to back.
const binaryOption = process.env.TABLE_BENCH_APP ? { binary: process.env.TABLE_BENCH_APP } : {};
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));

async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = Buffer.from(await plainScriptPdf(PAGES)).toString("base64");
  file.showFile = benchShow();
  // No question about the OSC server at opening.
  file.backendData.networking.osc_server_state = "Disabled";
  writeFileSync(path, JSON.stringify(file));
}

// Back to the script, so that the next switch mounts the table afresh.
function switchToScript() {
  const button = [...document.querySelectorAll(".app-bar button")].find((b) => b.textContent.includes("Switch to PDF View"));
  button?.click();
}

// The page's warnings check, run `rounds` times from the warnings list's
// refresh button; answers each check's time as the page measured it.
async function warningChecks(browser, rounds) {
  await browser.execute(() => document.querySelector(".warnings-popover > button")?.click());
  await browser.waitUntil(() => browser.execute(() => document.querySelector(".warnings-refresh") !== null), {
    timeout: 30000,
    timeoutMsg: "the warnings list never opened",
  });
  const times = [];
  for (let round = 0; round < rounds; round++) {
    await browser.execute(() => {
      performance.clearMeasures("cue-warnings-check");
      document.querySelector(".warnings-refresh").click();
    });
    await browser.waitUntil(() => browser.execute(() => performance.getEntriesByName("cue-warnings-check").length > 0), {
      timeout: 30000,
      interval: 50,
      timeoutMsg: "the warnings check never ran",
    });
    times.push(await browser.execute(() => performance.getEntriesByName("cue-warnings-check")[0].duration));
  }
  // Closed again: an open list over the table would be repainted with every frame of the floor.
  await browser.execute(() => document.querySelector(".warnings-popover > button")?.click());
  await browser.waitUntil(() => browser.execute(() => document.querySelector(".warnings-refresh") === null), {
    timeout: 30000,
    timeoutMsg: "the warnings list never closed",
  });
  return times;
}

// Puts a still copy of the table's scrolling area, rows taken out, in its
// place: nothing of the page's runs while it scrolls.
function emptyCopyOfScrollArea(id) {
  const area = document.getElementById(id);
  const copy = area.cloneNode(true);
  copy.id = "TableFloorCopy";
  for (const row of copy.querySelectorAll("[data-row-cue]")) row.remove();
  area.style.display = "none";
  area.after(copy);
}

// Makes the still copy the page's only content, the page's frame hidden,
// scrolled as an element (`byDocument` false) or by the document itself:
// whether the engine shifts what it drew for the document's scroll instead
// of repainting the area, the two compared on the same content.
function copyAsPageContent(copyId, byDocument) {
  document.getElementById("TablePageCopy")?.remove();
  const copy = document.getElementById(copyId);
  const table = copy.closest(".table-view").cloneNode(false);
  table.id = "TablePageCopy";
  if (byDocument) {
    table.style.position = "static";
    table.append(copy.querySelector(".table-content").cloneNode(true));
    const style = document.createElement("style");
    style.textContent = "html, body { height: auto !important; overflow: visible !important; }";
    document.head.append(style);
  } else {
    const area = copy.cloneNode(true);
    area.id = "TablePageScroll";
    table.append(area);
  }
  document.getElementById("root").style.display = "none";
  document.body.append(table);
}

// Frames and the page process's main-thread CPU per frame while `scroll` runs.
async function framesWithCpu(app, scroll) {
  const before = treeThreadCpu(app.driverPid);
  const { times, reachedEnd } = await scroll();
  const after = treeThreadCpu(app.driverPid);
  const mainCpuMs = ((after.get("page: main") ?? 0) - (before.get("page: main") ?? 0)) * 1000;
  return { times, reachedEnd, perFrame: mainCpuMs / Math.max(1, times.length) };
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-table-bench-"));
  const path = join(folder, "Table.shw");
  await writeShow(path);
  const loadAtStart = loadLine();
  const app = await startApp({ ...binaryOption, args: [path], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  const { browser } = app;
  try {
    await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
      { timeout: 60000, timeoutMsg: "the script never showed" },
    );
    await sleep(2000);
    const mounts = [];
    let drawnRows = 0;
    for (let round = 0; round < MOUNTS; round++) {
      mounts.push(await browser.execute(switchToTableTimed));
      drawnRows = await browser.execute(() => document.querySelectorAll("#TableViewScrollView [data-row-cue]").length);
      await sleep(500);
      if (round < MOUNTS - 1) {
        await browser.execute(switchToScript);
        await sleep(1000);
      }
    }
    const { times, reachedEnd, perFrame } = await framesWithCpu(app, () => scrollEndToEnd(browser, "#TableViewScrollView", STEP));
    const lastRowShown = await browser.execute((lastId) => document.getElementById(`TableViewRow${lastId}`) !== null, id(CUES));
    const checks = await warningChecks(browser, CHECKS);
    let floor;
    let pageFloor;
    let documentFloor;
    if (FLOOR_FRAMES > 0) {
      await browser.execute(emptyCopyOfScrollArea, "TableViewScrollView");
      await sleep(500);
      floor = await framesWithCpu(app, () => scrollEndToEnd(browser, "#TableFloorCopy", STEP, 600000, FLOOR_FRAMES));
      await browser.execute(copyAsPageContent, "TableFloorCopy", false);
      await sleep(500);
      pageFloor = await framesWithCpu(app, () => scrollEndToEnd(browser, "#TablePageScroll", STEP, 600000, FLOOR_FRAMES));
      await browser.execute(copyAsPageContent, "TableFloorCopy", true);
      await sleep(500);
      documentFloor = await framesWithCpu(app, () => scrollEndToEnd(browser, "html", STEP, 600000, FLOOR_FRAMES));
    }
    printTable("Table view, real application (WebKitGTK under Xvfb)", [
      ["show", `${CUES} cues on ${PAGES} pages`, ""],
      ["load average at start (1/5/15 min)", loadAtStart, ""],
      ["table mounted and painted", `median ${median(mounts).toFixed(0)} ms of ${MOUNTS} (${mounts.map((ms) => ms.toFixed(0)).join(", ")}; ${drawnRows} rows drawn)`, "< 300 ms"],
      [`frames scrolling end to end at ${STEP} px`, `${frameSummary(times)}${reachedEnd ? "" : " (not at the end)"}`, "median < 16 ms"],
      ["  page process main thread CPU per frame", `${perFrame.toFixed(1)} ms (mean, from the thread's CPU time)`, ""],
      ["last row drawn at the end", String(lastRowShown), ""],
      ["warnings check in the page", `median ${median(checks).toFixed(1)} ms, max ${Math.max(...checks).toFixed(1)} ms over ${CHECKS} checks`, "< 20 ms"],
      ...(floor
        ? [
            ["floor: the same scroll, the area without rows", `${frameSummary(floor.times)}; main thread ${floor.perFrame.toFixed(1)} ms CPU per frame`, ""],
            ["  the area alone, the page's frame hidden", `${frameSummary(pageFloor.times)}; main thread ${pageFloor.perFrame.toFixed(1)} ms CPU per frame`, ""],
            ["  the same, scrolled by the document itself", `${frameSummary(documentFloor.times)}; main thread ${documentFloor.perFrame.toFixed(1)} ms CPU per frame`, ""],
          ]
        : []),
      ["load average at the end", loadLine(), ""],
    ]);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

// The script view on a 300-page scanned script with 2,000 cues, in headless
// Chromium with the built pages and a stand-in core: time until the first
// page is drawn with its cues, frame times while scrolling end to end with
// the cue overlay, and what stays in memory afterwards. Run from web/ (see run).
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

import { launchBrowser } from "../../web/tests/support/browser.mjs";
import { openScriptPage } from "../../web/tests/support/document_page.mjs";
import { buildDir, webDist } from "../../web/tests/support/paths.mjs";
import { scannedScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";
import { startPageServer } from "../../web/tests/support/static_server.mjs";
import { printTraceSummary, startTrace } from "./trace.mjs";

const PAGES = Number(process.env.SCRIPT_BENCH_PAGES ?? 300);
const CUES = Number(process.env.SCRIPT_BENCH_CUES ?? 2000);
const SCROLL_STEP = Number(process.env.SCRIPT_BENCH_STEP ?? 120);
const OPENS = Number(process.env.SCRIPT_BENCH_OPENS ?? 5);
// SCRIPT_BENCH_SCROLL=0 measures the first page only.
const SCROLL = process.env.SCRIPT_BENCH_SCROLL !== "0";
// SCRIPT_BENCH_TRACE=file: one more opening, traced, written there and summarised.
const TRACE = process.env.SCRIPT_BENCH_TRACE;
const ZOOM = 0.75;

function benchShow() {
  const show = scriptShow({ zoom: ZOOM });
  show.cues = manyCues({ pages: PAGES, count: CUES });
  return show;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const mb = (bytes) => (bytes / 1048576).toFixed(1);

// The page's own marks and its requests to the core and for its modules
// (start-end of each), in order, up to the first page with its cues.
async function startTimeline(page, firstPage) {
  const entries = await page.evaluate(() => ({
    marks: performance.getEntriesByType("mark").map((mark) => [mark.name, mark.startTime]),
    requests: performance
      .getEntriesByType("resource")
      .filter((entry) => /__ipc\/(get_document_pdf|get_crdt_snapshot|get_effective_username)|\.wasm$|\/assets\/.*\.m?js$/.test(entry.name))
      .map((entry) => [entry.name.replace(/^.*\//, ""), entry.startTime, entry.responseEnd]),
  }));
  const timeline = entries.marks.map(([name, at]) => [Math.round(at), name]);
  for (const [name, start, end] of entries.requests) timeline.push([Math.round(start), `${name} (answered at ${Math.round(end)})`]);
  timeline.push([Math.round(firstPage), "page 1 with its cues painted"]);
  return timeline.sort((a, b) => a[0] - b[0]);
}

// Opens the script page and waits until page 1 shows its canvas and its cues.
async function openForFirstPage(suite) {
  const { page } = await openScriptPage(suite, { show: benchShow(), pdf: suite.pdf, waitForScript: false, viewport: { width: 1400, height: 900 } });
  await page.waitForFunction(
    () => {
      const canvas = document.querySelector(".pdfViewer .page[data-page-number='1'] canvas");
      const cues = document.querySelectorAll("#VirtualCuePage1 .cue-slot").length;
      const drawn = canvas && canvas.width > 0 && document.querySelector(".pdfViewer .page[data-page-number='1'][data-loaded='true']");
      // When each half was first seen (checked once per frame).
      if (drawn && !performance.getEntriesByName("bench:page-1-seen").length) performance.mark("bench:page-1-seen");
      if (cues > 0 && !performance.getEntriesByName("bench:cues-seen").length) performance.mark("bench:cues-seen");
      const done = drawn && cues > 0;
      if (done) window.__firstPage ??= performance.now();
      return done;
    },
    null,
    { polling: "raf", timeout: 60000 },
  );
  const firstPage = await page.evaluate(() => window.__firstPage);
  const cuesOnPage1 = await page.evaluate(() => document.querySelectorAll("#VirtualCuePage1 .cue-slot").length);
  return { page, firstPage, cuesOnPage1, timeline: await startTimeline(page, firstPage) };
}

function printTable(rows, timeline) {
  const width = Math.max(...rows.map((row) => row[0].length));
  for (const [what, value, goal] of rows) console.log(`${what.padEnd(width)}  ${value}${goal ? `   [goal ${goal}]` : ""}`);
  console.log("start of the page, ms from navigation:");
  for (const [at, what] of timeline) console.log(`  ${String(at).padStart(6)}  ${what}`);
}

async function main() {
  const folder = join(buildDir, "bench", "script_view");
  mkdirSync(folder, { recursive: true });
  const pdf = new Uint8Array(readFileSync(await scannedScriptPdf(folder, PAGES)));
  const server = await startPageServer(webDist, {});
  // Frames as fast as the page can make them, so that their times measure the page's work.
  const browser = await launchBrowser(["--disable-gpu-vsync", "--disable-frame-rate-limit"]);
  const suite = { server, browser, pdf };
  try {
    // The page is opened several times; the median opening is reported with its timeline.
    const opens = [];
    for (let round = 0; round < OPENS; round++) opens.push(await openForFirstPage(suite));
    const byTime = [...opens].sort((a, b) => a.firstPage - b.firstPage);
    const { firstPage, timeline, cuesOnPage1 } = byTime[Math.floor(byTime.length / 2)];
    if (TRACE) {
      const stop = await startTrace(browser.context);
      const traced = await openForFirstPage(suite);
      const events = await stop(TRACE);
      console.log(`traced opening: ${traced.firstPage.toFixed(0)} ms (trace in ${TRACE})`);
      printTraceSummary(events, { startMark: "script-page:start", endAt: traced.firstPage });
      opens.push(traced);
    }
    // Only the last page opened is still open.
    const { page } = opens.at(-1);
    const firstRow = [
      "first page with its cues painted",
      `median ${firstPage.toFixed(0)} ms of ${OPENS} openings (${byTime.map((open) => open.firstPage.toFixed(0)).join(", ")}; ${cuesOnPage1} cues)`,
      "< 1000 ms",
    ];
    if (!SCROLL) {
      printTable([firstRow], timeline);
      return;
    }
    const cdp = await browser.context.newCDPSession(page);
    await cdp.send("Performance.enable");

    // Scroll end to end, one step per frame, timing each frame.
    const frames = await page.evaluate(
      (step) =>
        new Promise((done) => {
          const frame = document.getElementById("viewerContainer");
          const times = [];
          let last = performance.now();
          const tick = (now) => {
            times.push(now - last);
            last = now;
            if (frame.scrollTop + frame.clientHeight >= frame.scrollHeight - 1) return done(times.slice(2));
            frame.scrollTop += step;
            requestAnimationFrame(tick);
          };
          requestAnimationFrame(tick);
        }),
      SCROLL_STEP,
    );
    await page.waitForTimeout(1500);
    await cdp.send("HeapProfiler.collectGarbage");
    const { metrics } = await cdp.send("Performance.getMetrics");
    const heap = metrics.find((metric) => metric.name === "JSHeapUsedSize").value;
    const canvases = await page.evaluate(() => {
      const live = [...document.querySelectorAll(".pdfViewer canvas")].filter((canvas) => canvas.width > 0 && canvas.height > 0);
      return { count: live.length, pixels: live.reduce((sum, canvas) => sum + canvas.width * canvas.height, 0) };
    });
    const drawnCues = await page.evaluate(() => document.querySelectorAll(".cue-slot").length);

    const rows = [
      ["script", `${PAGES} scanned pages, ${CUES} cues, zoom ${ZOOM * 100} %`, ""],
      firstRow,
      ["frames while scrolling end to end", `median ${median(frames).toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms, ${frames.length} frames`, "median < 16 ms"],
      ["canvases kept after scrolling", `${canvases.count} (${mb(canvases.pixels * 4)} MB of pixels)`, "bounded"],
      ["cues drawn at the end", `${drawnCues}`, "pages near the view only"],
      ["JS heap after scrolling (after GC)", `${mb(heap)} MB`, ""],
    ];
    printTable(rows, timeline);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

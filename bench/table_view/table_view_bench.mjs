// The table view on a show of 5,000 cues, in headless Chromium with the
// built pages and a stand-in core: the time from switching to the table
// until its rows are painted, frame times while scrolling the table end to
// end, and the time the cue warnings take on the same show (in node, on the
// page's own rules). Run from web/ (see run).
import { launchBrowser } from "../../web/tests/support/browser.mjs";
import { openScriptPage } from "../../web/tests/support/document_page.mjs";
import { importBundled } from "../../web/tests/support/node_bundle.mjs";
import { webDist } from "../../web/tests/support/paths.mjs";
import { plainScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { CUES, PAGES, benchShow, id, switchToTableTimed } from "./bench_show.mjs";
import { startPageServer } from "../../web/tests/support/static_server.mjs";

const SCROLL_STEP = Number(process.env.TABLE_BENCH_STEP ?? 120);
const WARNING_ROUNDS = 30;

const CPU_FRAMES = 300;

// Scrolls the table from the top, one step per frame, until its end (or
// `limit` frames); answers the frame times.
function scrollThrough(page, limit = Number.MAX_SAFE_INTEGER) {
  return page.evaluate(
    ([step, limit]) =>
      new Promise((done) => {
        const area = document.getElementById("TableViewScrollView");
        area.scrollTop = 0;
        const times = [];
        let last = performance.now();
        const tick = (now) => {
          times.push(now - last);
          last = now;
          if (times.length > limit || area.scrollTop + area.clientHeight >= area.scrollHeight - 1) return done(times.slice(2));
          area.scrollTop += step;
          requestAnimationFrame(tick);
        };
        requestAnimationFrame(tick);
      }),
    [SCROLL_STEP, limit],
  );
}

// The page's main thread CPU time per frame while `run` scrolls (from a
// trace's thread times, so other work on a shared machine counts less than in
// the frame times).
async function rendererCpu(page, run) {
  const cdp = await page.context().newCDPSession(page);
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  const complete = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
  await cdp.send("Tracing.start", { categories: "devtools.timeline,disabled-by-default-devtools.timeline", transferMode: "ReportEvents" });
  const frames = await run();
  await cdp.send("Tracing.end");
  await complete;
  await cdp.detach();
  const main = new Set(events.filter((e) => e.ph === "M" && e.name === "thread_name" && e.args.name === "CrRendererMain").map((e) => `${e.pid}:${e.tid}`));
  const tasks = events.filter((e) => e.ph === "X" && e.name === "RunTask" && main.has(`${e.pid}:${e.tid}`));
  // Only outermost tasks count (a task may run another inside it).
  tasks.sort((a, b) => a.ts - b.ts);
  let total = 0;
  let openUntil = -Infinity;
  for (const task of tasks) {
    if (task.ts < openUntil) continue;
    total += (task.tdur ?? 0) / 1000;
    openUntil = task.ts + task.dur;
  }
  return { perFrame: total / frames.length, frames: frames.length };
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];

async function main() {
  const show = benchShow();
  const rules = await importBundled("src/replica/warnings/warning_rules.ts");
  const input = { cues: show.cues, independantNumbersForCueCategories: true, cueScale: 1, pageWidths: Array(PAGES).fill(612) };
  const warningTimes = [];
  let found;
  for (let round = 0; round < WARNING_ROUNDS; round++) {
    const start = performance.now();
    found = rules.computeWarnings(input);
    warningTimes.push(performance.now() - start);
  }
  const kinds = {};
  for (const warning of Object.values(found)) kinds[warning.warningType] = (kinds[warning.warningType] ?? 0) + 1;

  const server = await startPageServer(webDist, {});
  const browser = await launchBrowser(["--disable-gpu-vsync", "--disable-frame-rate-limit"]);
  const suite = { server, browser };
  try {
    const { page } = await openScriptPage(suite, { show, pdf: await plainScriptPdf(PAGES), viewport: { width: 1400, height: 900 } });
    // From the switch until the rows are painted.
    const mount = await page.evaluate(switchToTableTimed);
    const drawnRows = await page.evaluate(() => document.querySelectorAll("#TableViewScrollView [data-row-cue]").length);
    await page.waitForTimeout(500);
    const frames = await scrollThrough(page);
    const lastRowShown = await page.evaluate((lastId) => document.getElementById(`TableViewRow${lastId}`) !== null, id(CUES));
    const cpu = await rendererCpu(page, () => scrollThrough(page, CPU_FRAMES));

    const rows = [
      ["show", `${CUES} cues on ${PAGES} pages`, ""],
      ["table mounted and painted", `${mount.toFixed(0)} ms (${drawnRows} rows drawn)`, "< 300 ms"],
      ["frames while scrolling end to end", `median ${median(frames).toFixed(1)} ms, p95 ${percentile(frames, 0.95).toFixed(1)} ms, ${frames.length} frames at ${SCROLL_STEP} px`, "median < 16 ms"],
      ["  main thread CPU per frame", `${cpu.perFrame.toFixed(1)} ms (mean over ${cpu.frames} frames, traced)`, ""],
      ["last row drawn at the end", String(lastRowShown), ""],
      ["warnings computed", `median ${median(warningTimes).toFixed(1)} ms, max ${Math.max(...warningTimes).toFixed(1)} ms over ${WARNING_ROUNDS} runs`, "< 20 ms"],
      ["  warnings found", Object.entries(kinds).map(([kind, n]) => `${kind} ${n}`).join(", "), ""],
    ];
    const width = Math.max(...rows.map((row) => row[0].length));
    for (const [what, value, goal] of rows) console.log(`${what.padEnd(width)}  ${value}${goal ? `   [goal ${goal}]` : ""}`);
  } finally {
    await browser.close();
    await server.close();
  }
}

await main();

// GO on a show of 2,000 cues over a 300-page scanned script in the real
// application, with the show's script window and widgets window open. Each
// round presses Space in the script window; the script page stamps the key
// press, the return of the page's GO, the new standby cue marked selected
// and the frame after that; the widgets page stamps its Last Complete widget
// changing to the called cue.
// The stamps are page time plus the page's time origin, so the two windows'
// stamps compare on the one machine clock. Run from web/ (see run).
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { call } from "../../web/tests/support/core_calls.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { scannedScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";

const PAGES = Number(process.env.GO_BENCH_PAGES ?? 300);
const CUES = Number(process.env.GO_BENCH_CUES ?? 2000);
const ROUNDS = Number(process.env.GO_BENCH_ROUNDS ?? 40);
// Time between presses, so that each GO's follow scroll ends before the next.
const GAP_MS = Number(process.env.GO_BENCH_GAP_MS ?? 600);
// The script view's follow of the new standby cue; "manualScrolling" leaves the view still, to see the marking's paint alone.
const FOLLOW = process.env.GO_BENCH_FOLLOW ?? "alwaysFollow";
// Another build of the application (a stripped copy of the one before a change), for a before-and-after run back to back.
const binaryOption = process.env.GO_BENCH_APP ? { binary: process.env.GO_BENCH_APP } : {};
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const LAST_COMPLETE = "00000000-0000-4000-8000-000000000501";

function widget(n, widgetType, x, y, width, height) {
  return { id: `00000000-0000-4000-8000-0000000005${n}`, widgetType, position: { x, y, horizontalAnchor: "left", verticalAnchor: "top" }, size: { width, height } };
}

async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = readFileSync(await scannedScriptPdf(join(buildDir, "bench", "script_view"), PAGES)).toString("base64");
  const show = scriptShow({ zoom: 0.75, mode: "performanceMode" });
  show.cues = manyCues({ pages: PAGES, count: CUES });
  for (const entry of Object.values(show.userSettingsByUsername)) {
    Object.assign(entry, { performanceCueFollowMode: FOLLOW, performanceCueJumpPosition: 0.3 });
    entry.viewSettings.documentWindowStates.Widgets = { x: 40, y: 40, width: 600, height: 400, isOpen: false };
    entry.widgetsWindowLayout = {
      widgets: [widget("01", "lastCompleteCue", 20, 20, 200, 90), widget("02", "nextUpcomingCue", 240, 20, 200, 90), widget("03", "goButtonPair", 20, 130, 200, 200)],
    };
  }
  file.showFile = show;
  writeFileSync(path, JSON.stringify(file));
}

// The script page stamps each Space press and the frame after a cue is next marked selected.
function stampScriptPage() {
  const stamps = { presses: [], returned: [], handler: [], marked: [], framed: [], painted: [] };
  window.__goStamps = stamps;
  const now = () => performance.timeOrigin + performance.now();
  window.addEventListener(
    "keydown",
    (event) => {
      if (event.key !== " " || event.repeat) return;
      const at = event.timeStamp > 0 && event.timeStamp <= performance.now() ? event.timeStamp : performance.now();
      stamps.presses.push(performance.timeOrigin + at);
      // The page's own Space handler was added first and has run by now.
      stamps.returned.push(now());
      stamps.handler.push(performance.getEntriesByName("performance-space-key").at(-1)?.duration);
      performance.clearMeasures("performance-space-key");
    },
    true,
  );
  new MutationObserver((records) => {
    const marked = records.some((record) => record.target.hasAttribute?.("data-selected") && record.target.classList.contains("cue-body"));
    if (!marked || stamps.painted.length >= stamps.presses.length) return;
    const index = stamps.presses.length - 1;
    stamps.painted[index] = 0;
    stamps.marked[index] = now();
    requestAnimationFrame(() => {
      // The frame begins: what follows until painted is the engine's style, layout and paint.
      stamps.framed[index] = now();
      setTimeout(() => (stamps.painted[index] = now()));
    });
  }).observe(document.body, { subtree: true, attributes: true, attributeFilter: ["data-selected"] });
}

// The widgets page stamps each change of its Last Complete widget.
function stampWidgetsPage(widgetId) {
  const stamps = { seen: [] };
  window.__goStamps = stamps;
  const target = document.querySelector(`.widget-frame[data-widget-id="${widgetId}"]`);
  new MutationObserver(() => stamps.seen.push(performance.timeOrigin + performance.now())).observe(target, {
    subtree: true,
    childList: true,
    characterData: true,
  });
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const loadLine = () => readFileSync("/proc/loadavg", "utf8").split(" ").slice(0, 3).join(" ");

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-go-bench-"));
  const showPath = join(folder, "Long.shw");
  mkdirSync(join(buildDir, "bench", "script_view"), { recursive: true });
  await writeShow(showPath);
  const loadAtStart = loadLine();
  const app = await startApp({ ...binaryOption, args: [showPath], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  const { browser } = app;
  try {
    const script = await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    await browser.waitUntil(() => browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null), {
      timeout: 120000,
      timeoutMsg: "the script never showed its PDF",
    });
    const opened = await call(browser, "open_widgets_window_command");
    if (opened.status !== 200) throw new Error(`the widgets window did not open: ${JSON.stringify(opened.body)}`);
    const widgets = await switchToPage(browser, "/pages/widgets/index.html", 30000);
    await browser.waitUntil(() => browser.execute((id) => document.querySelector(`.widget-frame[data-widget-id="${id}"]`) !== null, LAST_COMPLETE), {
      timeout: 60000,
      timeoutMsg: "the widgets window never drew its widgets",
    });
    await browser.execute(stampWidgetsPage, LAST_COMPLETE);
    await browser.switchToWindow(script);
    await browser.execute(stampScriptPage);
    await sleep(1000);

    for (let round = 0; round < ROUNDS; round++) {
      await browser.keys(" ");
      await sleep(GAP_MS);
    }
    const { presses, returned, handler, marked, framed, painted } = await browser.execute(() => window.__goStamps);
    const handled = handler.filter(Number.isFinite);
    await browser.switchToWindow(widgets);
    const { seen } = await browser.execute(() => window.__goStamps);
    // Each press's first stamp after it (and before the next press).
    const after = (stamps) =>
      presses.map((press, i) => stamps.find((stamp) => stamp >= press && (i + 1 === presses.length || stamp < presses[i + 1])) - press).filter(Number.isFinite);
    const inPage = after(painted.filter(Boolean));
    const toSecond = after(seen);
    const toMarked = after(marked.filter(Boolean));
    const toFramed = after(framed.filter(Boolean));
    const toReturned = after(returned);

    const rows = [
      ["show", `${CUES} cues on ${PAGES} scanned pages, ${presses.length} GOs ${GAP_MS} ms apart, follow ${FOLLOW}`, ""],
      ["key press to the standby cue painted", `median ${median(inPage).toFixed(1)} ms, p90 ${percentile(inPage, 0.9).toFixed(1)} ms (${inPage.length} of ${presses.length})`, "median <= 33 ms"],
      ["  of which until the page's GO returned", `median ${median(toReturned).toFixed(1)} ms, p90 ${percentile(toReturned, 0.9).toFixed(1)} ms`, ""],
      ["    the page's GO handler alone (timed in the page)", `median ${median(handled).toFixed(1)} ms, p90 ${percentile(handled, 0.9).toFixed(1)} ms (${handled.length})`, "median < 5 ms"],
      ["  of which until it is marked selected", `median ${median(toMarked).toFixed(1)} ms, p90 ${percentile(toMarked, 0.9).toFixed(1)} ms`, ""],
      ["  of which until the next frame began", `median ${median(toFramed).toFixed(1)} ms, p90 ${percentile(toFramed, 0.9).toFixed(1)} ms`, ""],
      ["key press to the widgets window", `median ${median(toSecond).toFixed(1)} ms, p90 ${percentile(toSecond, 0.9).toFixed(1)} ms (${toSecond.length} of ${presses.length})`, "median < 50 ms"],
    ];
    rows.push(["load average (1/5/15 min) at start, at the end", `${loadAtStart}, ${loadLine()}`, ""]);
    const width = Math.max(...rows.map((row) => row[0].length));
    for (const [what, value, goal] of rows) console.log(`${what.padEnd(width)}  ${value}${goal ? `   [goal ${goal}]` : ""}`);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

// The PDF export of the annotated script in the real application: a show of
// 2,000 cues over a 300-page scanned script, exported with each page beside
// its cue sheet (the heaviest option: every page embedded and redrawn). The
// time runs from pressing Export until the composed bytes reach the core and
// its save dialog opens; the memory is the peak resident size (VmHWM) of the
// page's WebKit web process over the run. Run from web/ (see run).
import { readFileSync, readdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { loadavg, tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { call } from "../../web/tests/support/core_calls.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { scannedScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";

const PAGES = Number(process.env.EXPORT_BENCH_PAGES ?? 300);
const CUES = Number(process.env.EXPORT_BENCH_CUES ?? 2000);
const OPTION = process.env.EXPORT_BENCH_OPTION ?? "landscapePages";
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));

async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  file.pdf = readFileSync(await scannedScriptPdf(join(buildDir, "bench", "script_view"), PAGES)).toString("base64");
  const show = scriptShow({ zoom: 0.75, mode: "editMode" });
  show.cues = manyCues({ pages: PAGES, count: CUES });
  for (const entry of Object.values(show.userSettingsByUsername)) {
    entry.pdfExportSettings = { printWithCues: OPTION, includeOnlyVisibleCues: false, generateTitlePage: true };
  }
  file.showFile = show;
  // No question about the OSC server at opening: the only dialog is the export's.
  file.backendData.networking.osc_server_state = "Disabled";
  writeFileSync(path, JSON.stringify(file));
}

// Peak and current resident sizes (kB) of every WebKit web process.
function webProcesses() {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const status = readFileSync(`/proc/${pid}/status`, "utf8");
      if (!/^Name:\s+WebKitWebProces/m.test(status)) continue;
      const peak = Number(/^VmHWM:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      const now = Number(/^VmRSS:\s+(\d+)/m.exec(status)?.[1] ?? 0);
      found.push({ pid, peak, now });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

const mb = (kb) => (kb / 1024).toFixed(0);

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-export-bench-"));
  const path = join(folder, "Bench.shw");
  await writeShow(path);
  const loadAtStart = loadavg().map((value) => value.toFixed(1)).join(" / ");
  const before = new Set(webProcesses().map((p) => p.pid));
  const app = await startApp({ args: [path], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  const browser = app.browser;
  try {
    await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    await browser.waitUntil(
      () => browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
      { timeout: 60000, timeoutMsg: "the script never showed its PDF" },
    );
    const ours = webProcesses().filter((p) => !before.has(p.pid));
    const atOpen = Math.max(...ours.map((p) => p.peak));
    await call(browser, "platform:event.emit_to", { target: "Document:1-Pdf", event: "ExportPdf", payload: null });
    await browser.waitUntil(
      () =>
        browser.execute(() => {
          const button = [...document.querySelectorAll(".fullscreen-modal button")].find((b) => b.textContent === "Export");
          return button !== undefined && !button.disabled;
        }),
      { timeout: 60000, timeoutMsg: "Export was never offered" },
    );
    const atPress = Math.max(...webProcesses().filter((p) => !before.has(p.pid)).map((p) => p.now));
    const started = Date.now();
    // EXPORT_BENCH_TRACE=1 prints the web process's resident size every 250 ms of the export.
    const trace = [];
    const sampler = setInterval(() => {
      const now = Math.max(...webProcesses().filter((p) => !before.has(p.pid)).map((p) => p.now));
      trace.push(`${((Date.now() - started) / 1000).toFixed(1)}s ${mb(now)}`);
    }, 250);
    await browser.execute(() => [...document.querySelectorAll(".fullscreen-modal button")].find((b) => b.textContent === "Export").click());
    await browser.waitUntil(async () => (await call(browser, "platform:automation.dialogs")).body.some((d) => d.kind === "save"), {
      timeout: 300000,
      interval: 50,
      timeoutMsg: "the save dialog never opened",
    });
    const seconds = (Date.now() - started) / 1000;
    clearInterval(sampler);
    if (process.env.EXPORT_BENCH_TRACE) console.log(trace.join(", "));
    const peak = Math.max(...webProcesses().filter((p) => !before.has(p.pid)).map((p) => p.peak));
    // The page's own marks (compose_pdf.ts): the export begun, every page drawn, the file laid out.
    const marks = await browser.execute(() =>
      Object.fromEntries(["pdf-export-start", "pdf-export-drawn", "pdf-export-written"].map((name) => [name, performance.getEntriesByName(name, "mark").at(-1)?.startTime ?? null])),
    );
    await call(browser, "platform:automation.answer_dialog", { response: "cancel" });
    const load = loadavg().map((value) => value.toFixed(1)).join(" / ");
    console.log(`PDF export, ${PAGES} pages, ${CUES} cues, option ${OPTION} (WebKitGTK, real application; load ${loadAtStart} at start, ${load} at the end)`);
    console.log(`  Export pressed -> save dialog: ${seconds.toFixed(2)} s  (goal < 10 s)`);
    const start = marks["pdf-export-start"];
    const drawn = marks["pdf-export-drawn"];
    const written = marks["pdf-export-written"];
    if (start !== null && drawn !== null && written !== null) {
      const sending = seconds - (written - start) / 1000;
      console.log(
        `    pages drawn ${((drawn - start) / 1000).toFixed(2)} s, file laid out ${((written - drawn) / 1000).toFixed(2)} s, sent to the core until its dialog ${sending.toFixed(2)} s`,
      );
    }
    console.log(`  web process peak resident: ${mb(peak)} MB  (goal < 1024 MB)`);
    console.log(`    of which the open script: ${mb(atOpen)} MB peak once drawn, ${mb(atPress)} MB resident when Export was pressed`);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

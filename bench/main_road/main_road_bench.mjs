// The document's update path at show scale in the real application: the
// script and widgets windows of one show (2,000 cues, a scanned script PDF
// of about 50 MB) each run the page's replica and synchronisation (the
// window harness of the replica tests), and the benchmark edits in the
// script window and watches the widgets window.
// (a) the core process's CPU time per one-cue edit, less its idle CPU over
//     as long a time; (b) edit in A until B painted it (the frame after B's
//     replica changed), and A's send until B painted it; (c) a cue note of
//     1 MB: A's send until B received the core's event, and until painted;
// (d) the page's save (show and PDF to the core, file written) against
//     writing the file's bytes to the same folder.
// Run from web/ (see run).
import { closeSync, fsyncSync, mkdirSync, mkdtempSync, openSync, readFileSync, readdirSync, rmSync, statSync, writeSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";
import { call } from "../../web/tests/support/core_calls.mjs";
import { buildDir } from "../../web/tests/support/paths.mjs";
import { harnessScript, wasmDir } from "../../web/tests/support/replica_harness.mjs";
import { scannedScriptPdf } from "../../web/tests/support/script_pdf.mjs";
import { manyCues, scriptShow } from "../../web/tests/support/script_show.mjs";

const CUES = Number(process.env.MAIN_ROAD_CUES ?? 2000);
// About 280 KB a page: 180 pages make a script of about 50 MB.
const PAGES = Number(process.env.MAIN_ROAD_PAGES ?? 180);
const EDITS = Number(process.env.MAIN_ROAD_EDITS ?? 40);
const GAP_MS = Number(process.env.MAIN_ROAD_GAP_MS ?? 400);
const SAVES = Number(process.env.MAIN_ROAD_SAVES ?? 3);
const BIG_NOTE = 1 << 20;

const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));

async function writeShow(path) {
  const file = JSON.parse(readFileSync(fixture, "utf8"));
  if (file.backendData?.networking) file.backendData.networking.osc_server_state = "Disabled";
  file.pdf = readFileSync(await scannedScriptPdf(join(buildDir, "bench", "main_road"), PAGES)).toString("base64");
  const show = scriptShow({ zoom: 0.75 });
  show.cues = manyCues({ pages: PAGES, count: CUES });
  file.showFile = show;
  writeFileSync(path, JSON.stringify(file));
  return show.cues.map((cue) => cue.id);
}

// The application is the driver's child; its CPU time in ms from /proc.
function appPid(driverPid) {
  for (const task of readdirSync(`/proc/${driverPid}/task`)) {
    const children = readFileSync(`/proc/${driverPid}/task/${task}/children`, "utf8").trim().split(/\s+/).filter(Boolean);
    if (children.length > 0) return Number(children[0]);
  }
  throw new Error("the application's process was not found");
}
const ticksPerMs = 100 / 1000;
function cpuMs(pid) {
  const fields = readFileSync(`/proc/${pid}/stat`, "utf8").split(") ")[1].split(" ");
  return (Number(fields[11]) + Number(fields[12])) / ticksPerMs;
}

// CPU time in ms by thread name (threads of one name summed).
function cpuByThread(pid) {
  const out = new Map();
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const text = readFileSync(`/proc/${pid}/task/${task}/stat`, "utf8");
      const name = text.slice(text.indexOf("(") + 1, text.lastIndexOf(")"));
      const fields = text.slice(text.lastIndexOf(")") + 2).split(" ");
      out.set(name, (out.get(name) ?? 0) + (Number(fields[11]) + Number(fields[12])) / ticksPerMs);
    } catch {
      // a thread that ended meanwhile
    }
  }
  return out;
}

function threadShares(before, after, count) {
  return [...after]
    .map(([name, ms]) => [name, (ms - (before.get(name) ?? 0)) / count])
    .filter(([, ms]) => ms > 0)
    .sort((a, b) => b[1] - a[1])
    .slice(0, 5)
    .map(([name, ms]) => `${name} ${ms.toFixed(2)}`)
    .join(", ");
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(values.length * p))];
const sleep = (ms) => new Promise((done) => setTimeout(done, ms));
const spread = (values) => `median ${median(values).toFixed(1)} ms, p99 ${percentile(values, 0.99).toFixed(1)} ms (${values.length})`;

async function startReplica(browser, handle, script, wasm) {
  await browser.switchToWindow(handle);
  const here = new URL(await browser.getUrl());
  await browser.url(new URL("/__automation/blank.html", here).href);
  await browser.execute(script);
  const failure = await browser.executeAsync(
    (modules, done) => globalThis.__replicaHarness.start(modules).then(() => done(null), (error) => done(String(error))),
    wasm,
  );
  if (failure) throw new Error(failure);
  await browser.waitUntil(() => browser.execute(() => globalThis.__replicaHarness.ready()), { timeout: 60000, timeoutMsg: "the replica never loaded" });
}

// The write a save cannot beat: the file's bytes written and synced once.
function plainWriteMs(folder, size) {
  const bytes = Buffer.alloc(size, 7);
  const path = join(folder, "plain.bin");
  const start = performance.now();
  const fd = openSync(path, "w");
  writeSync(fd, bytes);
  fsyncSync(fd);
  closeSync(fd);
  const ms = performance.now() - start;
  rmSync(path);
  return ms;
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-main-road-"));
  const showPath = join(folder, "Long.shw");
  mkdirSync(join(buildDir, "bench", "main_road"), { recursive: true });
  const ids = await writeShow(showPath);
  const app = await startApp({ args: [showPath], env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
  const { browser } = app;
  try {
    const scriptHandle = await switchToPage(browser, "/pages/orvelle/index.html", 60000);
    const opened = await call(browser, "open_widgets_window_command");
    if (opened.status !== 200) throw new Error(`the widgets window did not open: ${JSON.stringify(opened.body)}`);
    const widgetsHandle = await switchToPage(browser, "/pages/widgets/index.html", 30000);
    const code = await harnessScript();
    const wasm = {
      common: readFileSync(join(wasmDir, "orvelle_common_wasm.wasm")).toString("base64"),
      crdt: readFileSync(join(wasmDir, "orvelle_crdt_wasm.wasm")).toString("base64"),
    };
    await startReplica(browser, scriptHandle, code, wasm);
    await startReplica(browser, widgetsHandle, code, wasm);
    const pid = appPid(app.driverPid);
    const inA = async (fn, ...args) => (await browser.switchToWindow(scriptHandle), browser.execute(fn, ...args));
    const inB = async (fn, ...args) => (await browser.switchToWindow(widgetsHandle), browser.execute(fn, ...args));
    await sleep(2000);

    // Idle CPU over as long as the edits take, then the edits.
    const idleStart = cpuMs(pid);
    await sleep(EDITS * GAP_MS);
    const idle = cpuMs(pid) - idleStart;
    const edits = [];
    const editing = [];
    // For a profiler attached from outside: the application's pid, then when the
// edits end, when the saves start and when they end.
    if (process.env.MAIN_ROAD_MARK) writeFileSync(process.env.MAIN_ROAD_MARK, `${pid}\n`);
    const editStart = cpuMs(pid);
    const threadsBefore = cpuByThread(pid);
    for (let i = 0; i < EDITS; i++) {
      const id = ids[(i * 37) % ids.length];
      const [at, done] = await inA((cue, note) => {
        const at = performance.timeOrigin + performance.now();
        globalThis.__replicaHarness.setCueNote(cue, note);
        return [at, performance.timeOrigin + performance.now()];
      }, id, `Edited ${i}: fade over ${i % 9} seconds`);
      edits.push(at);
      editing.push(done - at);
      await sleep(GAP_MS);
    }
    const busy = cpuMs(pid) - editStart;
    if (process.env.MAIN_ROAD_MARK) writeFileSync(process.env.MAIN_ROAD_MARK, `${pid}\nedits done\n`);
    const byThread = threadShares(threadsBefore, cpuByThread(pid), EDITS);
    const a = await inA(() => globalThis.__replicaHarness.stamps());
    const b = await inB(() => globalThis.__replicaHarness.stamps());
    const firstAfter = (stamps, from, until) => stamps.find((at) => at >= from && (until === undefined || at < until));
    const toPainted = [];
    const sendToPainted = [];
    // A's own wait: the edit until its show update went out (the 100 ms batching after the last change).
    const editToSend = [];
    // B's own share: from the core's update reaching the page to the replica holding it.
    const applying = b.received.filter((r) => r.at >= edits[0]).map((r) => r.applied - r.at);
    edits.forEach((at, i) => {
      const painted = firstAfter(b.painted, at, edits[i + 1]);
      const sent = firstAfter(a.sent, at, edits[i + 1]);
      if (painted !== undefined) toPainted.push(painted - at);
      if (painted !== undefined && sent !== undefined) sendToPainted.push(painted - sent);
      if (sent !== undefined) editToSend.push(sent - at);
    });

    // (c) one 1 MB cue note.
    const bigAt = await inA((cue, size) => {
      const at = performance.timeOrigin + performance.now();
      globalThis.__replicaHarness.setCueNote(cue, "x".repeat(size));
      return at;
    }, ids[5], BIG_NOTE);
    await sleep(3000);
    const a2 = await inA(() => globalThis.__replicaHarness.stamps());
    const b2 = await inB(() => globalThis.__replicaHarness.stamps());
    const bigSent = firstAfter(a2.sent, bigAt);
    const bigReceived = b2.received.find((r) => r.at >= bigSent && r.bytes >= BIG_NOTE);
    const bigPainted = firstAfter(b2.painted, bigReceived?.at ?? Infinity);
    // The core's own moments of that update (its test hooks keep them for
    // large bodies), beside the pages': each stage after A's send.
    const marks = await inA(() =>
      fetch("/__ipc/platform:automation.stage_marks", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" }).then((res) => res.json()),
    );
    const road = [
      ["A: show update sent", bigSent],
      ...marks.filter((mark) => mark.at >= bigSent).map((mark) => [`core ${mark.stage}`, mark.at]),
      // WebKit's side of the two socket crossings: A's large messages handed
      // to its WebSocket, B's as they arrived.
      ...a2.socket.filter((m) => m.way === "out" && m.at >= bigSent && m.at <= (bigReceived?.at ?? Infinity)).map((m) => [`A: ${m.bytes}-byte message handed to WebKit`, m.at]),
      ...b2.socket.filter((m) => m.way === "in" && m.at >= bigSent && m.at <= (bigReceived?.at ?? Infinity)).map((m) => [`B: ${m.bytes}-byte message from WebKit`, m.at]),
      ["B: update received", bigReceived?.at],
      ["B: update applied", bigReceived?.applied],
      ["B: painted", bigPainted],
    ]
      .filter(([, at]) => at !== undefined)
      .sort((x, y) => x[1] - y[1]);

    // (d) saves from the script window.
    const saves = [];
    if (process.env.MAIN_ROAD_MARK) writeFileSync(process.env.MAIN_ROAD_MARK, `${pid}\nsaves\n`);
    for (let i = 0; i < SAVES; i++) {
      await browser.switchToWindow(scriptHandle);
      saves.push(await browser.executeAsync((done) => globalThis.__replicaHarness.save().then(done, (e) => done(-1))));
    }
    if (process.env.MAIN_ROAD_MARK) writeFileSync(process.env.MAIN_ROAD_MARK, `${pid}\nsaves done\n`);
    // The core's stages of the last save (its body's, when that is large).
    const saveMarks = await inA(() =>
      fetch("/__ipc/platform:automation.stage_marks", { method: "POST", headers: { "Content-Type": "application/json" }, body: "{}" }).then((res) => res.json()),
    );
    const ends = saveMarks.flatMap((mark, i) => (mark.stage === "actor: saved" ? [i] : []));
    const saveRoad = ends.length === 0 ? [] : saveMarks.slice(ends.length > 1 ? ends.at(-2) + 1 : 0, ends.at(-1) + 1);
    await browser.switchToWindow(scriptHandle);
    const crossing = await browser.executeAsync((done) => globalThis.__replicaHarness.sendPdfBytes().then(done, () => done(-1)));
    const fileSize = statSync(showPath).size;
    const plain = median(Array.from({ length: 3 }, () => plainWriteMs(folder, fileSize)));

    const rows = [
      ["show", `${CUES} cues, script PDF ${(statSync(showPath).size / 1e6).toFixed(1)} MB file, ${EDITS} edits ${GAP_MS} ms apart`, ""],
      ["(a) core CPU per one-cue edit", `${((busy - idle) / EDITS).toFixed(2)} ms (busy ${busy.toFixed(0)} ms, idle ${idle.toFixed(0)} ms over as long)`, "< 1 ms"],
      ["    by thread (ms per edit)", byThread, ""],
      ["(b) edit in A to painted in B", spread(toPainted), "median < 30 ms"],
      ["    A: the edit itself (replica written)", spread(editing), ""],
      ["    A: edit to its update sent (batching)", editToSend.length > 0 ? spread(editToSend) : "-", ""],
      ["    A's send to painted in B", spread(sendToPainted), ""],
      ["    B: update received to applied", applying.length > 0 ? spread(applying) : "-", ""],
      ["(c) 1 MB update: A's send to B received", bigReceived ? `${(bigReceived.at - bigSent).toFixed(1)} ms (${bigReceived.bytes} bytes)` : "not received", "< 10 ms"],
      ["    and to painted in B", bigPainted ? `${(bigPainted - bigSent).toFixed(1)} ms` : "-", ""],
      ["(d) save", `median ${median(saves).toFixed(0)} ms; writing the file's ${(fileSize / 1e6).toFixed(1)} MB: ${plain.toFixed(0)} ms (${(median(saves) / plain).toFixed(2)}x)`, "< 1.5x"],
      ["    of which the PDF page to core alone", `${crossing.toFixed(0)} ms`, ""],
    ];
    saveRoad.forEach((mark, i) =>
      rows.push([i === 0 ? "    (d) the last save in the core, ms" : "", `${(mark.at - saveRoad[0].at).toFixed(1).padStart(6)} (+${(mark.at - (saveRoad[i - 1]?.at ?? mark.at)).toFixed(1)})  ${mark.stage}`, ""]),
    );
    road.forEach(([stage, at], i) =>
      rows.push([i === 0 ? "    (c) by stage, ms after A's send" : "", `${(at - bigSent).toFixed(1).padStart(6)} (+${(at - (road[i - 1]?.[1] ?? at)).toFixed(1)})  ${stage}`, ""]),
    );
    const width = Math.max(...rows.map((row) => row[0].length));
    for (const [what, value, goal] of rows) console.log(`${what.padEnd(width)}  ${value}${goal ? `   [goal ${goal}]` : ""}`);
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

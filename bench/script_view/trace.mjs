// A Chromium performance trace of one opening (SCRIPT_BENCH_TRACE=file):
// the trace file itself, to open in a browser's performance panel, and a
// summary of the page's main thread from navigation to page 1 with its cues:
// its busy time between the page's marks, and the functions that took it.
import { writeFileSync } from "node:fs";

const CATEGORIES = [
  "devtools.timeline",
  "disabled-by-default-devtools.timeline",
  "blink.user_timing",
  "loading",
  "v8.execute",
  "disabled-by-default-v8.cpu_profiler",
];

// Tracing is browser-wide; it is started from a page of its own before the page measured opens.
export async function startTrace(context) {
  const probe = await context.newPage();
  const cdp = await context.newCDPSession(probe);
  const events = [];
  cdp.on("Tracing.dataCollected", ({ value }) => events.push(...value));
  await cdp.send("Tracing.start", { traceConfig: { includedCategories: CATEGORIES }, transferMode: "ReportEvents" });
  return async (file) => {
    const done = new Promise((resolve) => cdp.once("Tracing.tracingComplete", resolve));
    await cdp.send("Tracing.end");
    await done;
    await probe.close();
    writeFileSync(file, JSON.stringify({ traceEvents: events }));
    return events;
  };
}

// The main thread of the renderer whose page set the mark `mark`.
function mainThreadOf(events, mark) {
  const marked = events.find((e) => e.name === mark && e.cat.includes("blink.user_timing"));
  if (!marked) return undefined;
  return { pid: marked.pid, tid: marked.tid };
}

// Self time of each function (by the sampling profiler) within [from, to] (trace µs).
function selfTimes(events, thread, from, to) {
  const totals = new Map();
  for (const e of events) {
    if (e.pid !== thread.pid || e.tid !== thread.tid || e.name !== "Profile") continue;
    // The chunks of one profile come from a sampling thread of their own; node ids are per profile.
    const chunks = events.filter((c) => c.pid === e.pid && c.id === e.id && c.name === "ProfileChunk");
    const nodes = new Map();
    for (const chunk of chunks) for (const node of chunk.args.data.cpuProfile?.nodes ?? []) nodes.set(node.id, node);
    let at = e.args?.data?.startTime ?? 0;
    for (const chunk of chunks) {
      const samples = chunk.args.data.cpuProfile?.samples ?? [];
      const deltas = chunk.args.data.timeDeltas ?? [];
      samples.forEach((nodeId, i) => {
        at += deltas[i] ?? 0;
        const next = deltas[i + 1] ?? 0;
        if (at < from || at > to) return;
        const frame = nodes.get(nodeId)?.callFrame;
        if (!frame || frame.functionName === "(idle)" || frame.functionName === "(program)") return;
        const url = (frame.url ?? "").replace(/^.*\//, "");
        const key = `${frame.functionName || "(anonymous)"} ${url}:${frame.lineNumber + 1}`;
        totals.set(key, (totals.get(key) ?? 0) + next);
      });
    }
  }
  return [...totals].sort((a, b) => b[1] - a[1]);
}

// Prints the main thread's busy time in each stretch between the page's
// marks, and the functions that took the most of it overall.
export function printTraceSummary(events, { startMark, endAt }) {
  const thread = mainThreadOf(events, startMark);
  if (!thread) {
    console.log("trace: the page's marks were not found");
    return;
  }
  const navigation = events.find((e) => e.pid === thread.pid && e.name === "navigationStart")?.ts
    ?? events.find((e) => e.name === startMark && e.pid === thread.pid).ts;
  const marks = events
    .filter((e) => e.pid === thread.pid && e.cat.includes("blink.user_timing") && /^(script-|bench:)/.test(e.name))
    .map((e) => [e.ts, e.name])
    .sort((a, b) => a[0] - b[0]);
  const first = new Map();
  for (const [ts, name] of marks) if (!first.has(name)) first.set(name, ts);
  const unique = [...first].map(([name, ts]) => [ts, name]).sort((a, b) => a[0] - b[0]);
  const end = navigation + endAt * 1000;
  const tasks = events.filter((e) => e.pid === thread.pid && e.tid === thread.tid && e.name === "RunTask" && e.ph === "X");
  // Wall time in tasks, and the thread's own CPU time in them (less swayed by
  // other work on a shared machine), a task cut by the range counted in part.
  const busy = (from, to) => {
    let wall = 0;
    let cpu = 0;
    for (const t of tasks) {
      const overlap = Math.max(0, Math.min(to, t.ts + (t.dur ?? 0)) - Math.max(from, t.ts));
      wall += overlap;
      if (t.dur) cpu += ((t.tdur ?? 0) * overlap) / t.dur;
    }
    return { wall: wall / 1000, cpu: cpu / 1000 };
  };
  console.log("main thread between the marks (ms from navigation):");
  let previous = [navigation, "navigation"];
  for (const mark of [...unique.filter(([ts]) => ts <= end), [end, "page 1 with its cues painted"]]) {
    const span = (mark[0] - previous[0]) / 1000;
    const { wall, cpu } = busy(previous[0], mark[0]);
    console.log(`  ${String(Math.round((mark[0] - navigation) / 1000)).padStart(6)}  ${mark[1].padEnd(40)} busy ${wall.toFixed(0).padStart(4)} of ${span.toFixed(0).padStart(4)} ms, CPU ${cpu.toFixed(0).padStart(4)} ms`);
    const top = selfTimes(events, thread, previous[0], mark[0]).slice(0, 4);
    for (const [name, us] of top) if (us >= 5000) console.log(`            ${(us / 1000).toFixed(0).padStart(4)} ms ${name}`);
    previous = mark;
  }
  const whole = busy(navigation, end);
  console.log(`main thread until then: busy ${whole.wall.toFixed(0)} ms, CPU ${whole.cpu.toFixed(0)} ms`);
  console.log("functions with the most self time until then (ms):");
  for (const [name, us] of selfTimes(events, thread, navigation, end).slice(0, 25)) {
    console.log(`  ${(us / 1000).toFixed(1).padStart(7)}  ${name}`);
  }
}

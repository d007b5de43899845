// Where the memory of the script view goes in the real application: the
// large show opened as `app_bench.mjs` opens it, then after each pass end to
// end (3 s after each), each process's PSS with its anonymous share, the
// core's and the page process's mappings by kind (shared libraries and
// files, the allocator's heap, the threads' stacks, the engine's large
// reservations (its JavaScript cage, WebAssembly memories, JIT pool), other
// anonymous mappings by size: page processes map each buffer over 256 KB on
// its own), and what the page's document holds (canvases, elements, drawn
// pages). Run from web/ like app_bench.mjs; `SCRIPT_BENCH_APP`,
// `SCRIPT_BENCH_PASSES`, `SCRIPT_BENCH_PAGES` and `SCRIPT_BENCH_CUES` as
// there.
import { mkdtempSync, readFileSync, readdirSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import {
  applicationTree,
  loadLine,
  openShowSettled,
  pageProcesses,
  roleOf,
  scrollEndToEnd,
  sleep,
  treeMemory,
  writeLargeShow,
} from "../support/real_app.mjs";

const PAGES = Number(process.env.SCRIPT_BENCH_PAGES ?? 300);
const CUES = Number(process.env.SCRIPT_BENCH_CUES ?? 2000);
const PASSES = Number(process.env.SCRIPT_BENCH_PASSES ?? 2);
const BINARY = process.env.SCRIPT_BENCH_APP;
// MEMORY_MAP_LARGEST=n also lists the page process's n largest anonymous mappings.
const LARGEST = Number(process.env.MEMORY_MAP_LARGEST ?? 0);

const MB = 1024;
const SIZE_CLASSES = [
  [256, "under 256 KB"],
  [1 * MB, "256 KB-1 MB"],
  [4 * MB, "1-4 MB"],
  [16 * MB, "4-16 MB"],
  [64 * MB, "16-64 MB"],
  [1024 * MB, "64 MB-1 GB"],
  [Infinity, "reservations over 1 GB"],
];

// The stack pointers of a process's threads (those waiting in a system call
// say where they stand), to tell threads' stacks from other mappings.
function threadStackPointers(pid) {
  const pointers = [];
  for (const task of readdirSync(`/proc/${pid}/task`)) {
    try {
      const fields = readFileSync(`/proc/${pid}/task/${task}/syscall`, "utf8").trim().split(" ");
      if (fields.length >= 8) pointers.push(BigInt(fields[fields.length - 2]));
    } catch {
      // The thread ended meanwhile, or its state cannot be read.
    }
  }
  return pointers;
}

// One process's mappings: kind -> { pss, anonymous, count } in kB.
function mappingsByKind(pid) {
  const kinds = new Map();
  const stackPointers = threadStackPointers(pid);
  let current;
  const add = (kind, field, kb) => {
    const entry = kinds.get(kind) ?? { pss: 0, anonymous: 0, count: 0 };
    if (field === "count") entry.count += 1;
    else entry[field] += kb;
    kinds.set(kind, entry);
  };
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) \S+ \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      const kb = (parseInt(head[2], 16) - parseInt(head[1], 16)) / 1024;
      const name = head[3];
      const [from, to] = [BigInt(`0x${head[1]}`), BigInt(`0x${head[2]}`)];
      if (name === "[heap]") current = "allocator heap";
      else if (!name && stackPointers.some((sp) => sp >= from && sp < to)) current = "threads' stacks";
      else if (name.startsWith("[stack")) current = "stacks";
      else if (name.startsWith("/memfd:") || name.startsWith("/dev/shm") || name.includes("(deleted)")) current = `shared or unlinked: ${name.replace(/ \(deleted\)$/, "").split("/").pop()}`;
      else if (name.startsWith("/")) current = "files and libraries";
      else if (name.startsWith("[")) current = name;
      else current = `anonymous ${SIZE_CLASSES.find(([limit]) => kb < limit)[1]}`;
      add(current, "count");
      continue;
    }
    const field = /^(Pss|Anonymous):\s+(\d+) kB/.exec(line);
    if (field && current) add(current, field[1] === "Pss" ? "pss" : "anonymous", Number(field[2]));
  }
  // Unlinked files of one name fold together; tiny kinds are left out.
  return [...kinds.entries()].filter(([, entry]) => entry.pss >= 1024).sort((a, b) => b[1].pss - a[1].pss);
}

// The page process's largest anonymous mappings one by one: size, resident, flags.
function largestMappings(pid, count) {
  const rows = [];
  let current;
  for (const line of readFileSync(`/proc/${pid}/smaps`, "utf8").split("\n")) {
    const head = /^([0-9a-f]+)-([0-9a-f]+) (\S+) \S+ \S+ \d+\s*(.*)$/.exec(line);
    if (head) {
      current = head[4] && head[4] !== "[heap]" ? undefined : { kb: (parseInt(head[2], 16) - parseInt(head[1], 16)) / 1024, flags: head[3], name: head[4], rss: 0 };
      if (current) rows.push(current);
      continue;
    }
    const rss = /^Rss:\s+(\d+) kB/.exec(line);
    if (rss && current) current.rss = Number(rss[1]);
  }
  return rows.sort((a, b) => b.rss - a.rss).slice(0, count);
}

function printProcesses(driverPid, label) {
  console.log(`\n${label} (load ${loadLine()}): ${treeMemory(driverPid).byProcess}`);
  for (const pid of applicationTree(driverPid)) {
    const role = roleOf(pid);
    if (role !== "page" && role !== "app") continue;
    console.log(`  ${role} ${pid}:`);
    for (const [kind, { pss, anonymous, count }] of mappingsByKind(pid)) {
      console.log(`    ${(pss / 1024).toFixed(1).padStart(7)} MB PSS  ${(anonymous / 1024).toFixed(1).padStart(7)} MB anonymous  ${String(count).padStart(5)} mappings  ${kind}`);
    }
    if (role !== "page" || !LARGEST) continue;
    console.log(`    largest anonymous mappings (size / resident KB): ${largestMappings(pid, LARGEST).map((m) => `${m.kb}/${m.rss}${m.flags === "rw-p" ? "" : ` ${m.flags}`}`).join(", ")}`);
  }
}

// What the script page's document holds.
function documentHoldings() {
  const canvases = [...document.querySelectorAll("canvas")];
  const images = [...document.querySelectorAll("img")];
  return {
    canvases: canvases.length,
    canvasMegapixels: canvases.reduce((sum, c) => sum + c.width * c.height, 0) / 1e6,
    images: images.length,
    elements: document.getElementsByTagName("*").length,
    pagesLoaded: document.querySelectorAll(".pdfViewer .page[data-loaded='true']").length,
    textLayers: document.querySelectorAll(".textLayer").length,
  };
}

async function printDocument(browser) {
  console.log(`  document: ${JSON.stringify(await browser.execute(documentHoldings))}`);
}

async function main() {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-memory-map-"));
  const path = join(folder, "Long.shw");
  await writeLargeShow(path, { pages: PAGES, cues: CUES });
  const app = await openShowSettled(folder, path, { binary: BINARY, timeout: 120000 });
  const { browser } = app;
  try {
    console.log(`page processes: ${pageProcesses(app.driverPid).length}`);
    printProcesses(app.driverPid, "once open");
    await printDocument(browser);
    for (let pass = 1; pass <= PASSES; pass++) {
      await scrollEndToEnd(browser, "#viewerContainer", 120, 300000);
      await sleep(3000);
      printProcesses(app.driverPid, `after pass ${pass}`);
      await printDocument(browser);
    }
  } finally {
    await app.stop();
    rmSync(folder, { recursive: true, force: true });
  }
}

await main();

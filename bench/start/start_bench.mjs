// The application's start beside the engine's floor, in turns: the launch
// until the welcome page is painted (through WebDriver, as the script view
// benchmark launches it), and the launch of a bare GTK window with one web
// view showing a one-line styled page until that page is painted. Prints
// each launch, then the median launch of each, stage by stage. Run from web/
// (see run).
import { spawn } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";

import { launchToWelcome, printStages } from "../support/app_start.mjs";
import { loadLine, printTable, startedAtMs } from "../support/real_app.mjs";

const ROUNDS = Number(process.env.START_BENCH_ROUNDS ?? 5);
const FLOOR = join(process.env.ORVELLE_BUILD_DIR, "bench", "start", "engine_floor");
// Another build of the application to measure (a copy kept from before a change).
const BINARY = process.env.START_BENCH_APP;
const binaryOption = BINARY ? { binary: BINARY } : {};

// The floor's launch: its own moments, in ms from its process's start.
function launchFloor() {
  return new Promise((resolve, reject) => {
    const child = spawn(FLOOR, [], { stdio: ["ignore", "pipe", "ignore"] });
    let launchedAt;
    let out = "";
    child.on("spawn", () => (launchedAt = startedAtMs(child.pid)));
    child.stdout.on("data", (chunk) => (out += chunk));
    child.on("error", reject);
    const limit = setTimeout(() => child.kill(), 60000);
    child.on("close", () => {
      clearTimeout(limit);
      const line = out.trim().split("\n").pop();
      if (!line) return reject(new Error("the floor program printed nothing"));
      const at = JSON.parse(line);
      const stage = (what, ms) => [Math.round(ms - launchedAt), what];
      resolve({
        painted: at.painted - launchedAt,
        stages: [
          stage("main() entered", at.main),
          stage("GTK started", at.gtk),
          stage("web context made", at.context),
          stage("window shown", at.shown),
          stage("page: navigation began", at.navigation),
          stage("page loaded", at.loaded),
          stage("page: painted", at.painted),
        ],
      });
    });
  });
}

function medianRun(runs) {
  return [...runs].sort((a, b) => a.painted - b.painted)[Math.floor(runs.length / 2)];
}

async function main() {
  const loadAtStart = loadLine();
  const ours = [];
  const floor = [];
  for (let round = 0; round < ROUNDS; round++) {
    floor.push(await launchFloor());
    const folder = mkdtempSync(join(tmpdir(), "orvelle-start-bench-"));
    try {
      ours.push(await launchToWelcome(folder, binaryOption));
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  }
  const list = (runs) => runs.map((run) => run.painted.toFixed(0)).join(", ");
  printTable("Start, real application beside the engine's floor (WebKitGTK under Xvfb)", [
    ["load average at start (1/5/15 min)", loadAtStart, ""],
    ["launch -> welcome page painted, each launch", `${list(ours)} ms; median ${medianRun(ours).painted.toFixed(0)} ms`, "<= 1500 ms"],
    ["floor: launch -> one-line page painted", `${list(floor)} ms; median ${medianRun(floor).painted.toFixed(0)} ms`, ""],
    ["load average at the end", loadLine(), ""],
  ]);
  printStages("  the application's median launch, ms from the launch:", medianRun(ours).stages);
  printStages("  the floor's median launch, ms from the launch:", medianRun(floor).stages);
}

await main();

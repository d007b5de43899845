// GO, Back and the selection steps on a real replica (CRDT module), with the
// shared library's own session transforms when the build holds them.
import { afterEach, beforeAll, beforeEach, describe, expect, it, vi } from "vitest";

import { loadCommonModule, type CommonModule } from "../../common/module";
import { loadWasmModule, wasmModuleExists } from "../../test-support/wasm";
import { createShowActions } from "../actions/show_actions";
import { DEFAULT_TIMER_ID } from "../constants";
import { createSessionActions, selectedCues } from "../session_actions";
import { sharedLibraryOf, type SharedLibrary } from "../shared_library";
import { cue, LX, SX } from "../testing/builders";
import { sendUpdates, skipReason, wasmAvailable, writableReplica, type Fixture } from "../testing/fixture";
import type { DocumentReplica } from "../replica";
import { FAKE_DEFAULT_CATEGORIES } from "../testing/fake_shared_library";
import type { Cue, CueExtension } from "../types";
import type { OscSend } from "./executors";
import { handlePerformanceModeKey, type KeyPress } from "./keys";
import { createPerformanceActions, type PerformanceActions } from "./performance_actions";

const AV = FAKE_DEFAULT_CATEGORIES[2]!.id;
const T2 = "00000000-0000-4000-8000-0000000000t2";
const DEST = "00000000-0000-4000-8000-0000000000d1";

let shared: SharedLibrary | undefined;
let clock = 0;

interface Page {
  f: Fixture;
  go: PerformanceActions;
  sent: OscSend[];
  followed: { cueId: string; group: readonly string[] }[];
  flagNotes: string[];
}

async function page(cues: Cue[], options: { hidden?: string[]; skipped?: string[]; timers?: unknown[]; destinations?: unknown[] } = {}): Promise<Page> {
  const f = await writableReplica(shared ? { shared } : {});
  f.replica.writeShow((draft) => {
    draft.cues = structuredClone(cues);
    draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
    draft.settings.timers = [
      { id: DEFAULT_TIMER_ID, name: "Timer", color: "#fff", direction: "countUp", startingAt: 0, allowNegative: false },
      ...((options.timers ?? []) as never[]),
    ];
    draft.settings.networkDestinations = (options.destinations ?? []) as never[];
    const visibility = draft.userSettingsByUsername[f.replica.activeUserKey()]!.viewSettings.cueCategoryVisibility;
    for (const id of options.hidden ?? []) visibility[id] = "hidden";
    for (const id of options.skipped ?? []) visibility[id] = "skipped";
  }, "initial-load:show");
  const sent: OscSend[] = [];
  const followed: Page["followed"] = [];
  const flagNotes: string[] = [];
  const go = createPerformanceActions({
    replica: f.replica,
    show: createShowActions(f.replica),
    session: createSessionActions(f.replica),
    sendOsc: (message) => sent.push(message),
    now: () => clock,
    view: () => ({ follow: (cueId, group) => followed.push({ cueId, group }), scrollToSelection: () => undefined }),
    openFlagNote: (id) => flagNotes.push(id),
  });
  return { f, go, sent, followed, flagNotes };
}

const selection = (replica: DocumentReplica) => selectedCues(replica.readSession(), "performance", replica.pageUserKey());
const states = (replica: DocumentReplica) => replica.readSession().cueStandbyStates;
const select = (p: Page, ids: string[]) => createSessionActions(p.f.replica).performanceSelection.setSelectedCues(ids);
const at = (y: number, page = 1) => ({ cuePosition: { x: 0, y, page } });
// Cues a, b, c, ... top to bottom, of the given categories.
const run = (...categories: string[]) => categories.map((category, i) => cue(String.fromCharCode(97 + i), { cueCategory: category, ...at(700 - i * 50) }));
const linked = (id: string, to: string, category = LX) => cue(id, { cueCategory: category, cueDestination: { cueId: to } });
const timerCue = (id: string, ...timers: [string, string][]) =>
  cue(id, { cueExtensions: timers.map(([timerId, command]) => ({ timer: { command, displayTime: null, timerId } })) as CueExtension[] });
const timerOf = (p: Page, id: string) => p.f.replica.readSession().root.timers[id];
const extensionsOf = (p: Page, id: string) => p.f.replica.readShow().cues.find((c) => c.id === id)!.cueExtensions;

describe.skipIf(!wasmAvailable)(`performance mode on the replica ${skipReason}`, () => {
  beforeAll(async () => {
    if (wasmModuleExists("orvelle_common_wasm")) {
      shared = sharedLibraryOf(await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm")));
    }
  });
  beforeEach(() => {
    clock = 1_000_000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
  });
  afterEach(() => vi.restoreAllMocks());

  describe("GO", () => {
    it("with nothing selected calls the first ready cue, completes it and puts the next one in standby", async () => {
      const p = await page(run(LX, LX, SX));
      expect(p.go.performGo()).toBe("b");
      expect(states(p.f.replica)).toEqual({ a: "complete" });
      expect(selection(p.f.replica)).toEqual(["b"]);
      expect(p.followed).toEqual([{ cueId: "b", group: [] }]);
    });

    it.each([
      { name: "nothing above the last complete cue is chosen", before: { c: "complete" }, selected: [], calls: ["d"], next: "e" },
      { name: "a cue in standby is jumped over by the empty GO", before: { a: "standby" }, selected: [], calls: ["b"], next: "c" },
      { name: "a cue in standby is jumped over as the next cue", before: { b: "standby" }, selected: ["a"], calls: ["a"], next: "c" },
      { name: "the selection is called as it is", before: {}, selected: ["c", "a"], calls: ["a", "c"], next: "d" },
      { name: "the last cue leaves nothing in standby", before: { d: "complete" }, selected: ["e"], calls: ["e"], next: undefined },
    ])("$name", async ({ before, selected, calls, next }) => {
      const p = await page(run(LX, LX, LX, LX, LX));
      for (const [id, state] of Object.entries(before)) createSessionActions(p.f.replica).setCueStandbyState([id], state);
      select(p, selected);
      expect(p.go.performGo()).toBe(next);
      expect(p.go.lastExecution().map((e) => e.cueId)).toEqual(calls);
      for (const id of calls) expect(states(p.f.replica)[id]).toBe("complete");
      expect(selection(p.f.replica)).toEqual(next ? [next] : []);
    });

    it("calls a link group together, in cue order, also members of hidden categories", async () => {
      // b (hidden SX) fires with a; c is next.
      const p = await page([cue("a", { cueCategory: LX, ...at(700) }), linked("b", "a", SX), cue("c", { cueCategory: LX, ...at(500) })].map((c, i) => ({ ...c, ...at(700 - i * 50) })), { hidden: [SX] });
      select(p, ["a"]);
      expect(selection(p.f.replica)).toEqual(["a", "b"]);
      expect(p.go.performGo()).toBe("c");
      expect(p.go.lastExecution().map((e) => e.cueId)).toEqual(["a", "b"]);
      expect(states(p.f.replica)).toEqual({ a: "complete", b: "complete" });
    });

    it("never chooses a skipped cue, but calls it when it is selected or linked", async () => {
      const p = await page([cue("a", at(700)), cue("s", { cueCategory: SX, ...at(650) }), linked("t", "a", SX), cue("b", at(550))].map((c, i) => ({ ...c, ...at(700 - i * 50) })), { skipped: [SX] });
      expect(p.go.performGo()).toBe("b");
      expect(p.go.lastExecution().map((e) => e.cueId)).toEqual(["a", "t"]);
      select(p, ["s"]);
      p.go.performGo();
      expect(p.go.lastExecution().map((e) => e.cueId)).toEqual(["s"]);
      expect(states(p.f.replica).s).toBe("complete");
    });

    it("with no ready cue changes nothing and does not scroll", async () => {
      const p = await page(run(LX));
      createSessionActions(p.f.replica).setCueStandbyState(["a"], "complete");
      const before = p.f.replica.readSession();
      expect(p.go.performGo()).toBeUndefined();
      expect(p.f.replica.readSession()).toBe(before);
      expect(p.followed).toEqual([]);
      expect(p.f.replica.sessionUndoManager.canUndo()).toBe(false);
    });

    it("pressed twice calls two cues, one after the other", async () => {
      const p = await page(run(LX, LX, LX));
      p.go.performGo();
      p.go.performGo();
      expect(states(p.f.replica)).toEqual({ a: "complete", b: "complete" });
      expect(selection(p.f.replica)).toEqual(["c"]);
    });
  });

  describe("Back", () => {
    it("after a GO: its cues are ready and selected, the rest as before, a started timer keeps running", async () => {
      const p = await page([timerCue("a", [DEFAULT_TIMER_ID, "start"]), cue("b", at(600)), cue("c", at(500))].map((c, i) => ({ ...c, ...at(700 - i * 50) })));
      createSessionActions(p.f.replica).setCueStandbyState(["c"], "standby");
      select(p, ["a"]);
      p.go.performGo();
      expect(timerOf(p, DEFAULT_TIMER_ID)!.running).toBe(true);
      expect(p.go.performBack()).toBe(true);
      expect(states(p.f.replica)).toEqual({ a: "ready", c: "standby" });
      expect(selection(p.f.replica)).toEqual(["a"]);
      expect(timerOf(p, DEFAULT_TIMER_ID)!.running).toBe(true);
    });

    it("two GOs then two Backs: both GOs' cues ready, the first GO's selected; a third Back does nothing", async () => {
      const p = await page(run(LX, LX, LX, LX));
      p.go.performGo();
      clock += 10;
      p.go.performGo();
      expect(p.go.performBack()).toBe(true);
      expect(selection(p.f.replica)).toEqual(["b"]);
      expect(p.go.performBack()).toBe(true);
      expect(states(p.f.replica)).toEqual({ a: "ready", b: "ready" });
      expect(selection(p.f.replica)).toEqual(["a"]);
      const session = p.f.replica.readSession();
      expect(p.go.performBack()).toBe(false);
      expect(p.f.replica.readSession()).toBe(session);
    });

    it("undoes only GO: selection steps and timer commands make no step", async () => {
      const p = await page(run(LX, LX, LX));
      p.go.selectNextCue();
      createSessionActions(p.f.replica).startTimer();
      expect(p.go.performBack()).toBe(false);
      expect(selection(p.f.replica)).toEqual(["a"]);
    });
  });

  describe("extensions", () => {
    it("a start on T1 and a pause on T2 start T1 and store T2's time in the second timer extension", async () => {
      const p = await page([timerCue("a", [DEFAULT_TIMER_ID, "start"], [T2, "pause"])], {
        timers: [{ id: T2, name: "Act", color: "#0f0", direction: "countDown", startingAt: 60_000, allowNegative: false }],
      });
      createSessionActions(p.f.replica).startTimer(T2, clock - 15_000);
      p.go.performGo();
      expect(timerOf(p, DEFAULT_TIMER_ID)).toMatchObject({ running: true, startTime: clock });
      expect(timerOf(p, T2)).toMatchObject({ running: false, stashedTime: 15_000 });
      const [first, second] = extensionsOf(p, "a");
      expect(first!.timer).toMatchObject({ command: "start", displayTime: null });
      expect(second!.timer).toMatchObject({ command: "pause", displayTime: 45_000, timerId: T2 });
    });

    it.each([
      { command: "reset", runtime: { running: true, startTime: 0, stashedTime: 500 }, after: { running: false, stashedTime: 0, startTime: 1_000_000 }, stored: null },
      { command: "record", runtime: { running: true, startTime: 999_000, stashedTime: 500 }, after: { running: true, stashedTime: 500 }, stored: 1500 },
      { command: "pause", runtime: { running: true, startTime: 999_000, stashedTime: 0 }, after: { running: false, stashedTime: 1000 }, stored: 1000 },
      { command: "start", runtime: { running: false, startTime: 5, stashedTime: 700 }, after: { running: true, startTime: 1_000_000, stashedTime: 700 }, stored: null },
      { command: "jump", runtime: { running: false, startTime: 5, stashedTime: 700 }, after: { running: false, startTime: 5, stashedTime: 700 }, stored: null },
    ])("a timer command $command", async ({ command, runtime, after, stored }) => {
      const p = await page([timerCue("a", [DEFAULT_TIMER_ID, command])]);
      p.f.replica.transformSession("setTimerRuntime", [DEFAULT_TIMER_ID, runtime]);
      p.go.performGo();
      expect(timerOf(p, DEFAULT_TIMER_ID)).toMatchObject(after);
      expect(extensionsOf(p, "a")[0]!.timer).toMatchObject({ displayTime: stored });
      expect(p.go.lastExecution()[0]!.results).toEqual([{ result: "Success" }]);
    });

    it("record on a timer that never ran is an error, and the other extensions still run", async () => {
      const p = await page([cue("a", { cueExtensions: [{ timer: { command: "record", displayTime: null, timerId: T2 } }, { clock: { displayTime: null } }] as CueExtension[] })]);
      p.go.performGo();
      expect(p.go.lastExecution()[0]!.results.map((r) => r.result)).toEqual(["Error", "Success"]);
      expect(extensionsOf(p, "a")[1]!.clock).toEqual({ displayTime: clock });
      expect(states(p.f.replica).a).toBe("complete");
    });

    it("sends a cue's OSC message to its destination, and not to one without a valid address", async () => {
      const destinations = [
        { id: DEST, name: "Desk", ipAddress: "10.0.0.5", port: 53000 },
        { id: "bad", name: "Broken", ipAddress: "10.0.0.256", port: 53000 },
      ];
      const osc = (sendString: string, networkDestinationId: string) => ({ osc: { sendString, networkDestinationId } });
      const p = await page([cue("a", { cueExtensions: [osc("/cue/1/go", DEST), osc("/cue/2/go", "bad")] as CueExtension[] })], { destinations });
      p.go.performGo();
      expect(p.sent).toEqual([{ oscString: "/cue/1/go", ip: "10.0.0.5", port: 53000 }]);
      expect(p.go.lastExecution()[0]!.results).toEqual([
        { result: "Success", message: "Sent OSC command" },
        { result: "Error", message: "Can't send OSC message: Selected network destination has no valid IP address" },
      ]);
    });
  });

  describe("selection steps and keys", () => {
    const press = (key: string, more: Partial<KeyPress> = {}): KeyPress => ({ key, shiftKey: false, altKey: false, ctrlKey: false, metaKey: false, ...more });

    it("ArrowDown and ArrowUp pass skipped and hidden cues and follow the new cue", async () => {
      const p = await page(run(LX, SX, AV, LX), { skipped: [SX], hidden: [AV] });
      const keys = (key: string) => handlePerformanceModeKey(p.go, press(key));
      expect(keys("ArrowDown")).toBe(true);
      expect(selection(p.f.replica)).toEqual(["a"]);
      keys("ArrowDown");
      expect(selection(p.f.replica)).toEqual(["d"]);
      keys("ArrowUp");
      expect(selection(p.f.replica)).toEqual(["a"]);
      expect(p.followed.map((f) => f.cueId)).toEqual(["a", "d", "a"]);
    });

    it("Space calls GO, Shift+Space and b call Back, repeats are swallowed without acting", async () => {
      const p = await page(run(LX, LX, LX));
      const keys = (key: string, more: Partial<KeyPress> = {}) => handlePerformanceModeKey(p.go, press(key, more));
      keys(" ");
      expect(keys(" ", { repeat: true })).toBe(true);
      expect(states(p.f.replica)).toEqual({ a: "complete" });
      keys(" ");
      keys(" ", { shiftKey: true });
      expect(selection(p.f.replica)).toEqual(["b"]);
      keys("b");
      expect(selection(p.f.replica)).toEqual(["a"]);
      expect(keys("b", { ctrlKey: true })).toBe(false);
    });

    it("ArrowLeft makes the selected cues ready; f flags the first selected cue and opens its note", async () => {
      const p = await page(run(LX, LX));
      createSessionActions(p.f.replica).setCueStandbyState(["a", "b"], "complete");
      select(p, ["b"]);
      handlePerformanceModeKey(p.go, press("ArrowLeft"));
      expect(states(p.f.replica)).toEqual({ a: "complete", b: "ready" });
      expect(handlePerformanceModeKey(p.go, press("F", { shiftKey: true }))).toBe(true);
      expect(extensionsOf(p, "b")).toEqual([{ flag: { flagged: true, note: null } }]);
      expect(p.flagNotes).toEqual(["b"]);
    });

    it("c circles the selected cues' labels unless all are circled; x strikes them through", async () => {
      const page1 = { pagePosition: { x: 10, y: 10, page: 1 }, highlightPosition: null };
      const p = await page([
        cue("a", { cueDestination: page1, cueDestinationShape: "circle", ...at(700) }),
        cue("b", { cueDestination: page1, ...at(650) }),
        cue("n", at(600)),
      ]);
      select(p, ["a", "b", "n"]);
      const shapes = () => p.f.replica.readShow().cues.map((c) => [c.cueDestinationShape, c.cueDestinationStrikethrough]);
      handlePerformanceModeKey(p.go, press("c"));
      expect(shapes()).toEqual([["circle", false], ["circle", false], ["none", false]]);
      handlePerformanceModeKey(p.go, press("c"));
      handlePerformanceModeKey(p.go, press("X", { shiftKey: true }));
      expect(shapes()).toEqual([["none", true], ["none", true], ["none", false]]);
    });

    it("a click selects a cue's group; Control-click adds and removes groups; Shift-click a range", async () => {
      const p = await page([cue("a", at(700)), cue("b", at(650)), linked("c", "b"), cue("d", at(550))].map((c, i) => ({ ...c, ...at(700 - i * 50) })));
      p.go.clickCue("b", { shift: false, command: false });
      expect(selection(p.f.replica)).toEqual(["b", "c"]);
      p.go.clickCue("d", { shift: false, command: true });
      expect(selection(p.f.replica)).toEqual(["b", "c", "d"]);
      p.go.clickCue("c", { shift: false, command: true });
      expect(selection(p.f.replica)).toEqual(["d"]);
      p.go.clickCue("a", { shift: true, command: false });
      expect(selection(p.f.replica)).toEqual(["a", "b", "c", "d"]);
      p.go.clickCue("a", { shift: false, command: false });
      expect(selection(p.f.replica)).toEqual([]);
    });
  });

  it("Reset Show: every cue ready, no selection, timers stopped at zero, recorded times cleared", async () => {
    const p = await page([timerCue("a", [DEFAULT_TIMER_ID, "record"]), cue("b", { cueExtensions: [{ clock: { displayTime: null } }] as CueExtension[], ...at(600) })]);
    createSessionActions(p.f.replica).startTimer(DEFAULT_TIMER_ID, clock - 1000);
    p.go.performGo();
    p.go.performGo();
    expect(extensionsOf(p, "a")[0]!.timer).toMatchObject({ displayTime: 1000 });
    clock += 5;
    p.go.resetShow();
    expect(states(p.f.replica)).toEqual({ a: "ready", b: "ready" });
    expect(selection(p.f.replica)).toEqual([]);
    expect(timerOf(p, DEFAULT_TIMER_ID)).toEqual({ running: false, startTime: clock, stashedTime: 0 });
    expect(extensionsOf(p, "a")[0]!.timer).toMatchObject({ displayTime: null });
    expect(extensionsOf(p, "b")[0]!.clock).toEqual({ displayTime: null });
  });

  it("another page of the document sees the GO's standby states and, for the same user, the selection", async () => {
    const p = await page(run(LX, LX));
    const other = await writableReplica(shared ? { shared } : {});
    sendUpdates(p.f.replica.doc("show"), other.replica.doc("show"));
    p.go.performGo();
    sendUpdates(p.f.replica.doc("session"), other.replica.doc("session"));
    expect(states(other.replica)).toEqual({ a: "complete" });
    expect(selection(other.replica)).toEqual(["b"]);
  });
});

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import type { CrdtRuntime } from "../../crdt";
import {
  loadTestRuntime,
  runtimeWithImportFaults,
  skipReason,
  wasmAvailable,
  type ImportFault,
} from "../../crdt/test_support";
import { FakeCore } from "../testing/fake_core";
import { syncPage, type SyncPage } from "../testing/sync_page";
import type { Cue } from "../types";

const flush = () => vi.advanceTimersByTimeAsync(0);

function addCue(page: SyncPage, id: string): void {
  page.replica.writeShow((draft) => {
    draft.cues.push({ id, cueNumber: id, cuePosition: { x: 0, y: 0, page: 1 } } as Cue);
  });
}

const cueIds = (page: SyncPage) => page.replica.readShow().cues.map((cue) => cue.id);

describe.skipIf(!wasmAvailable)(`page synchronisation with the core ${skipReason}`, () => {
  let runtime: CrdtRuntime;
  let core: FakeCore;
  let clock = 0;
  beforeEach(async () => {
    runtime = await loadTestRuntime();
    vi.useFakeTimers();
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    core = new FakeCore(runtime);
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  async function readyPage(window?: string): Promise<SyncPage> {
    const page = syncPage(runtime, core, window);
    page.start();
    await vi.advanceTimersByTimeAsync(100);
    core.calls.length = 0;
    return page;
  }

  describe("loading", () => {
    it("loads both snapshots, drops legacy roots (telling the core) and only then allows writes", async () => {
      core.seedShow((doc) => {
        doc.getList("cues").insertContainer(0, "map").set("id", "from-file");
        doc.getMap("userSettings").set("old", true);
        doc.createMap("userSettingsByUsername");
      });
      const page = syncPage(runtime, core);
      page.start();
      expect(page.ready).toEqual([false]);
      addCue(page, "too-early");
      await flush();
      expect(page.ready).toEqual([false, true]);
      expect(cueIds(page)).toEqual(["from-file"]);
      expect(page.replica.doc("show").toJSON()).not.toHaveProperty("userSettings");
      expect(page.logs.map((l) => l.text)).toEqual([expect.stringContaining("before the document finished loading")]);
      await vi.advanceTimersByTimeAsync(100);
      expect(core.docs.show.toJSON()).not.toHaveProperty("userSettings");
      expect(core.docs.show.toJSON().userSettingsByUsername).toHaveProperty("__default__");
      expect(page.replica.showHistory.canUndo()).toBe(false);
    });

    it("becomes ready with its initial state when a snapshot comes back empty", async () => {
      const page = syncPage(runtime, core);
      page.start({ invoke: async () => null });
      await flush();
      expect(page.ready).toEqual([false, true]);
      expect(page.replica.readShow().settings.timers).toHaveLength(1);
    });

    it("each start is a new generation, which every later message carries", async () => {
      const page = await readyPage();
      const first = page.replica.generation;
      addCue(page, "a");
      page.stop();
      page.start();
      expect(page.replica.generation).toBe(first + 1);
      await vi.advanceTimersByTimeAsync(10_000);
      const generations = core.calls.map((c) => c.args?.generation).filter((g) => g !== undefined);
      expect(new Set(generations)).toEqual(new Set([first + 1]));
      expect(cueIds(page)).toEqual(["a"]);
    });

    it("starts from snapshots asked before it, catching up on what the core changed since", async () => {
      core.seedShow((doc) => doc.getList("cues").insertContainer(0, "map").set("id", "early"));
      const early = { show: core.docs.show.export({ mode: "snapshot" }), session: core.docs.session.export({ mode: "snapshot" }) };
      // A change the core sent while no run listened yet.
      core.docs.show.getList("cues").insertContainer(1, "map").set("id", "meanwhile");
      core.docs.show.commit();
      const page = syncPage(runtime, core);
      page.start({ earlySnapshot: (kind) => Promise.resolve(early[kind]) });
      await flush();
      expect(page.ready).toEqual([false, true]);
      expect(core.named("get_crdt_snapshot_command")).toEqual([]);
      expect(cueIds(page)).toEqual(["early", "meanwhile"]);
    });

    it("asks the core again when an early snapshot failed", async () => {
      core.seedShow((doc) => doc.getList("cues").insertContainer(0, "map").set("id", "from-core"));
      const page = syncPage(runtime, core);
      page.start({ earlySnapshot: (kind) => (kind === "show" ? Promise.reject(new Error("lost")) : undefined) });
      await flush();
      expect(page.ready).toEqual([false, true]);
      expect(core.named("get_crdt_snapshot_command").map((c) => c.args?.docKind).sort()).toEqual(["session", "show"]);
      expect(cueIds(page)).toEqual(["from-core"]);
    });

    it.each<ImportFault>(["trap", "empty", "refused"])(
      "a first snapshot import that goes wrong (%s) is thrown away and the snapshot imported into a new document",
      async (fault) => {
        core.seedShow((doc) => doc.getList("cues").insertContainer(0, "map").set("id", "from-file"));
        const page = syncPage(runtimeWithImportFaults(runtime, [fault]), core);
        page.start();
        await flush();
        expect(page.ready).toEqual([false, true]);
        expect(cueIds(page)).toEqual(["from-file"]);
        expect(page.logs).toEqual([
          {
            level: "warn",
            text: expect.stringMatching(/^Importing the show CRDT snapshot failed \(attempt 1 of 4\); importing it into a new document:/),
          },
        ]);
        // The document the snapshot went into is the one that syncs.
        addCue(page, "added");
        await vi.advanceTimersByTimeAsync(100);
        expect(core.docs.show.toJSON().cues).toEqual([{ id: "from-file" }, expect.objectContaining({ id: "added" })]);
      },
    );

    const flipLastByte = (bytes: Uint8Array) => bytes.map((byte, i) => (i === bytes.length - 1 ? byte ^ 0xff : byte));
    it.each<{ name: string; faults: ImportFault[]; damage?: (bytes: Uint8Array) => Uint8Array; error: RegExp }>([
      { name: "an import that never holds the snapshot", faults: ["empty", "trap", "empty", "empty"], error: /does not hold the snapshot/ },
      { name: "a corrupt snapshot", faults: [], damage: flipLastByte, error: /^Failed to load the show CRDT snapshot: CrdtError: / },
    ])("$name is reported with its error after four attempts, and the page keeps its own documents and takes no edit", async ({ faults, damage, error }) => {
      core.seedShow((doc) => doc.getList("cues").insertContainer(0, "map").set("id", "from-file"));
      const page = syncPage(runtimeWithImportFaults(runtime, faults), core);
      const base = core.invokeFor(`Document:${core.documentNumber}-Pdf`);
      page.start({
        invoke: async (command, args) => {
          const answer = await base(command, args);
          return command === "get_crdt_snapshot_command" && args?.docKind === "show" && damage ? damage(answer as Uint8Array) : answer;
        },
      });
      await flush();
      expect(page.logs.map((l) => l.level)).toEqual(["warn", "warn", "warn", "error", "error"]);
      expect(page.logs[3]!.text).toMatch(error);
      expect(page.logs[3]!.text).toMatch(/^Failed to load the show CRDT snapshot:/);
      expect(page.logs[4]!.text).toMatch(/refuses edits and saves/);
      expect(page.failures).toEqual([expect.stringMatching(/^The show did not load in this window/)]);
      expect(page.replica.doc("show").oplogVersion().encode()).toEqual(new Uint8Array([0]));
      expect(cueIds(page)).toEqual([]);
      // The empty show it holds never reaches the core, as an edit or a save.
      expect(page.replica.writesEnabled).toBe(false);
      addCue(page, "added");
      await vi.advanceTimersByTimeAsync(100);
      expect(core.docs.show.toJSON().cues).toEqual([{ id: "from-file" }]);
    });

    it("an update from the core that comes before the snapshot is in is applied after it", async () => {
      core.seedShow((doc) => doc.getList("cues").insertContainer(0, "map").set("id", "early"));
      let release!: () => void;
      const released = new Promise<void>((resolve) => (release = resolve));
      const page = syncPage(runtime, core);
      const base = core.invokeFor(`Document:${core.documentNumber}-Pdf`);
      page.start({
        invoke: async (command, args) => {
          const answer = await base(command, args);
          if (command === "get_crdt_snapshot_command" && args?.docKind === "show") await released;
          return answer;
        },
      });
      await flush();
      const before = core.docs.show.oplogVersion();
      core.docs.show.getList("cues").insertContainer(1, "map").set("id", "meanwhile");
      core.docs.show.commit();
      core.broadcast("show", core.docs.show.export({ mode: "update", from: before }));
      await flush();
      release();
      await flush();
      expect(page.ready).toEqual([false, true]);
      expect(cueIds(page)).toEqual(["early", "meanwhile"]);
    });

    it("outside the application seeds the default categories and does nothing else", () => {
      const page = syncPage(runtime, core);
      page.start({ insideShell: false });
      expect(page.ready).toEqual([false, true]);
      expect(page.replica.readShow().cueCategories.map((c) => c.shortHand)).toEqual(["LX", "SX", "AV", "SM"]);
      expect(core.calls).toEqual([]);
    });

    it("a page without a document number listens to nothing", async () => {
      const page = syncPage(runtime, core);
      page.start({ documentNumber: undefined });
      await flush();
      expect(core.listenerCount()).toBe(0);
      page.stop();
    });
  });

  describe("sending", () => {
    it("ten show edits 50 ms apart go as one update 100 ms after the last, with the version vector of then", async () => {
      const page = await readyPage();
      for (let i = 0; i < 10; i++) {
        addCue(page, `c${i}`);
        await vi.advanceTimersByTimeAsync(50);
      }
      expect(core.named("process_internal_crdt_event_command")).toEqual([]);
      // The batch as it leaves, before the core's answers come back.
      vi.advanceTimersByTime(50);
      const sent = core.named("process_internal_crdt_event_command");
      expect(sent).toHaveLength(1);
      expect(String(sent[0]!.args?.vv)).toBe(String(page.replica.doc("show").oplogVersion().encode()));
      await flush();
      expect(core.docs.show.toJSON().cues).toHaveLength(10);
    });

    it("a batch holds the page's own edits, not what the core sent before it began", async () => {
      const page = await readyPage();
      core.docs.show.getMap("extra").set("core", "x".repeat(4096));
      core.docs.show.commit();
      core.broadcast("show", core.docs.show.export({ mode: "snapshot" }));
      await flush();
      core.calls.length = 0;
      addCue(page, "a");
      await vi.advanceTimersByTimeAsync(20);
      addCue(page, "b");
      await vi.advanceTimersByTimeAsync(100);
      const sent = core.named("process_internal_crdt_event_command");
      expect(sent).toHaveLength(1);
      expect((sent[0]!.args?.update as Uint8Array).length).toBeLessThan(4096);
      expect(core.docs.show.toJSON().cues).toEqual([expect.objectContaining({ id: "a" }), expect.objectContaining({ id: "b" })]);
    });

    it("a session edit goes at once with its own version vector", async () => {
      const page = await readyPage();
      page.replica.transformSession("setCueStandbyState", [["a"], "standby"]);
      const [sent] = core.named("process_internal_crdt_event_command");
      expect(sent?.args).toMatchObject({ docKind: "session", generation: page.replica.generation });
      expect(String(sent?.args?.vv)).toBe(String(page.replica.doc("session").oplogVersion().encode()));
    });

    it("sends both version vectors every 10 seconds, and stops when torn down (a running batch still goes)", async () => {
      const page = await readyPage();
      await vi.advanceTimersByTimeAsync(10_000);
      expect(core.named("sync_crdt_vv_command").map((c) => c.args?.docKind)).toEqual(["show", "session"]);
      addCue(page, "late");
      page.stop();
      await vi.advanceTimersByTimeAsync(20_000);
      expect(core.named("sync_crdt_vv_command")).toHaveLength(2);
      expect(core.named("process_internal_crdt_event_command")).toHaveLength(1);
      expect(core.listenerCount()).toBe(0);
    });
  });

  describe("answering the core", () => {
    it.each([
      { name: "equal vectors do nothing", setup: () => undefined, sent: [] },
      { name: "the page ahead sends a repair", setup: (page: SyncPage) => localOnly(page), sent: ["process_internal_crdt_event_command"] },
      { name: "the core ahead gets the page's version vector", setup: () => coreOnly(), sent: ["sync_crdt_vv_command"] },
    ])("an empty update: $name", async ({ setup, sent }) => {
      const page = await readyPage();
      setup(page);
      core.calls.length = 0;
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(core.calls.map((c) => c.command)).toEqual(sent);
    });

    function localOnly(page: SyncPage) {
      page.replica.doc("show").getMap("extra").set("page", 1);
      page.replica.doc("show").commit({ origin: "exclude-undo:test" });
      vi.advanceTimersByTime(0);
    }
    function coreOnly() {
      core.docs.show.getMap("extra").set("core", 1);
      core.docs.show.commit();
    }

    it("two reports less than 250 ms apart that find the page ahead make one repair", async () => {
      const page = await readyPage();
      core.dropIncoming = true;
      addCue(page, "lost");
      await vi.advanceTimersByTimeAsync(100);
      core.dropIncoming = false;
      core.calls.length = 0;
      core.broadcast("show", new Uint8Array());
      await vi.advanceTimersByTimeAsync(100);
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(core.named("process_internal_crdt_event_command")).toHaveLength(1);
      await vi.advanceTimersByTimeAsync(200);
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(core.named("process_internal_crdt_event_command")).toHaveLength(1);
      expect(core.docs.show.toJSON().cues).toEqual([expect.objectContaining({ id: "lost" })]);
    });

    it("an update carrying the page's own origin is not imported", async () => {
      const page = syncPage(runtime, core);
      page.start({ isOwnOrigin: (origin) => JSON.stringify(origin) === JSON.stringify({ Frontend: "self" }) });
      await vi.advanceTimersByTimeAsync(100);
      core.docs.show.getMap("extra").set("echo", 1);
      core.docs.show.commit();
      const update = core.docs.show.export({ mode: "snapshot" });
      const vv = core.docs.show.oplogVersion().encode();
      core.send({ origin: { Frontend: "self" }, docKind: "show", update, vv, protocolVersion: 1 });
      await flush();
      expect(page.replica.doc("show").toJSON()).not.toHaveProperty("extra");
      core.send({ origin: { Frontend: "other" }, docKind: "show", update, vv, protocolVersion: 1 });
      await flush();
      expect(page.replica.doc("show").toJSON()).toHaveProperty("extra");
    });

    it("another protocol version re-syncs that kind once and is not applied", async () => {
      const page = await readyPage();
      core.protocolVersion = 2;
      core.broadcast("show", new Uint8Array());
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(page.failures).toEqual(["Re-syncing document"]);
      core.broadcast("session", new Uint8Array());
      await flush();
      expect(page.failures).toHaveLength(2);
      expect(core.named("get_crdt_snapshot_command").map((c) => c.args?.docKind)).toEqual(["show", "session"]);
      expect(page.logs[0]?.text).toBe("Unsupported CRDT sync protocol version 2 for show");
    });

    it.each<{ faults: ImportFault[]; warning: RegExp }>([
      { faults: ["trap"], warning: /^Importing the show CRDT snapshot failed \(attempt 1 of 4\); importing it into a new document:/ },
      { faults: ["none", "empty"], warning: /^Re-importing the show CRDT snapshot failed \(attempt 1 of 4\); importing it again: .*less/ },
    ])("a re-sync whose snapshot import goes wrong ($faults) imports it again", async ({ faults, warning }) => {
      const pending: ImportFault[] = [];
      const page = syncPage(runtimeWithImportFaults(runtime, pending), core);
      page.start();
      await vi.advanceTimersByTimeAsync(100);
      core.docs.show.getList("cues").insertContainer(0, "map").set("id", "later");
      core.docs.show.commit();
      pending.push(...faults);
      core.protocolVersion = 2;
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(cueIds(page)).toEqual(["later"]);
      expect(page.logs.map((l) => l.text)).toEqual([
        "Unsupported CRDT sync protocol version 2 for show",
        "CRDT snapshot re-sync for show: protocol-version-mismatch",
        expect.stringMatching(warning),
      ]);
    });

    it("an update that does not import is logged and re-synced", async () => {
      const page = await readyPage();
      core.broadcast("session", new Uint8Array([1, 2, 3]));
      await flush();
      expect(page.logs.map((l) => l.level)).toEqual(["error", "warn"]);
      expect(page.logs[0]!.text).toMatch(/^Failed to import session CRDT update:/);
      expect(page.logs[1]!.text).toBe("CRDT snapshot re-sync for session: import-error");
    });

    it("a version vector that does not decode is only a warning", async () => {
      const page = await readyPage();
      core.send({ docKind: "show", update: new Uint8Array(), vv: new Uint8Array([0xff]), protocolVersion: 1 });
      await flush();
      expect(page.logs.map((l) => l.text)).toEqual([expect.stringMatching(/^Failed to decode CRDT version vector:/)]);
      expect(core.calls).toEqual([]);
    });

    it.each([
      { size: 100, limit: 99, resync: true },
      { size: 100, limit: 10_000, resync: false },
    ])("a repair larger than the limit loads a snapshot, a smaller one goes as an update ($size bytes of data, limit $limit)", async ({ size, limit, resync }) => {
      const page = syncPage(runtime, core);
      page.start({ maxRepairBytes: limit });
      await vi.advanceTimersByTimeAsync(100);
      core.dropIncoming = true;
      page.replica.writeShow((draft) => {
        draft.settings.big = "x".repeat(size);
      }, "exclude-undo:test");
      await vi.advanceTimersByTimeAsync(100);
      core.dropIncoming = false;
      core.calls.length = 0;
      core.broadcast("show", new Uint8Array());
      await flush();
      expect(core.calls.map((c) => c.command)).toEqual([
        resync ? "get_crdt_snapshot_command" : "process_internal_crdt_event_command",
      ]);
      expect(page.logs.map((l) => l.text)).toEqual(resync ? ["CRDT snapshot re-sync for show: repair-too-large"] : []);
    });
  });

  describe("two windows of one document", () => {
    it("an edit in one window appears in the other through the core", async () => {
      const script = await readyPage("Document:1-Pdf");
      const widgets = await readyPage("Document:1-Widgets");
      addCue(script, "a");
      await vi.advanceTimersByTimeAsync(100);
      expect(cueIds(widgets)).toEqual(["a"]);
    });

    it("a dropped update heals within the next version-vector exchange", async () => {
      const script = await readyPage("Document:1-Pdf");
      const widgets = await readyPage("Document:1-Widgets");
      core.dropIncoming = true;
      addCue(script, "dropped");
      await vi.advanceTimersByTimeAsync(100);
      core.dropIncoming = false;
      expect(cueIds(widgets)).toEqual([]);
      await vi.advanceTimersByTimeAsync(10_000);
      expect(cueIds(widgets)).toEqual(["dropped"]);
      expect(core.docs.show.toJSON().cues).toEqual([expect.objectContaining({ id: "dropped" })]);
    });

    it("undo in one window reverts only that window's own change", async () => {
      const script = await readyPage("Document:1-Pdf");
      const widgets = await readyPage("Document:1-Widgets");
      addCue(script, "mine");
      await vi.advanceTimersByTimeAsync(100);
      clock += 5000;
      addCue(widgets, "theirs");
      await vi.advanceTimersByTimeAsync(100);
      expect(cueIds(script)).toEqual(["mine", "theirs"]);
      widgets.replica.showHistory.undo();
      await vi.advanceTimersByTimeAsync(100);
      expect(cueIds(script)).toEqual(["mine"]);
      expect(cueIds(widgets)).toEqual(["mine"]);
      expect(widgets.replica.showHistory.canUndo()).toBe(false);
    });
  });
});

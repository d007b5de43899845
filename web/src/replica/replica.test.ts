import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { DEFAULT_USER_KEY, Origin } from "./constants";
import { sendUpdates, skipReason, wasmAvailable, writableReplica, type Fixture } from "./testing/fixture";
import { fakeSharedLibrary } from "./testing/fake_shared_library";
import type { DocumentReplica } from "./replica";
import type { Cue } from "./types";

// One clock for the CRDT undo manager (performance.now) and the replica.
let clock = 0;
const advance = (ms: number) => {
  clock += ms;
  vi.advanceTimersByTime(ms);
};

const cue = (id: string, note = ""): Cue =>
  ({ id, cueNumber: id, cueCategory: "cat", cueDescription: "", cueNotes: note, cuePosition: { x: 0, y: 0, page: 1 } }) as Cue;

function addCue(replica: DocumentReplica, id: string): void {
  replica.writeShow((draft) => {
    draft.cues.push(cue(id));
  });
}

function setNote(replica: DocumentReplica, text: string): void {
  replica.writeShow((draft) => {
    draft.cues[0]!.cueNotes = text;
  });
}

describe.skipIf(!wasmAvailable)(`the page's replica ${skipReason}`, () => {
  let f: Fixture;
  beforeEach(async () => {
    vi.useFakeTimers();
    clock = 1_000_000;
    vi.spyOn(performance, "now").mockImplementation(() => clock);
    f = await writableReplica({ now: () => clock });
  });
  afterEach(() => {
    vi.useRealTimers();
    vi.restoreAllMocks();
  });

  describe("show undo history", () => {
    it.each([
      { gap: 400, steps: 1 },
      { gap: 999, steps: 1 },
      { gap: 1200, steps: 2 },
    ])("two edits $gap ms apart make $steps undo step(s)", ({ gap, steps }) => {
      addCue(f.replica, "a");
      advance(5000);
      setNote(f.replica, "one");
      advance(gap);
      setNote(f.replica, "two");
      f.replica.showHistory.undo();
      expect(f.replica.readShow().cues[0]!.cueNotes).toBe(steps === 1 ? "" : "one");
    });

    it.each([Origin.ensureActiveUser, Origin.setting("x"), Origin.initialLoad("show")])(
      "does not record commits tagged %s",
      (origin) => {
        f.replica.writeShow((draft) => {
          draft.cues.push(cue("a"));
        }, origin);
        expect(f.replica.showHistory.canUndo()).toBe(false);
      },
    );

    it("undoes only this replica's own change, keeping what came from elsewhere", () => {
      addCue(f.replica, "a");
      const other = f.runtime.newDoc("77");
      other.import(f.replica.doc("show").export({ mode: "snapshot" }));
      advance(2000);
      setNote(f.replica, "mine");
      const cues = other.getList("cues");
      const theirs = cues.get(0) as { set(key: string, value: string): void };
      theirs.set("cueDescription", "theirs");
      other.commit();
      sendUpdates(other, f.replica.doc("show"));
      f.replica.showHistory.undo();
      expect(f.replica.readShow().cues[0]).toMatchObject({ cueNotes: "", cueDescription: "theirs" });
    });
  });

  describe("unified app and PDF history", () => {
    it("undo goes to the side with the newest step, redo to the oldest undone", async () => {
      const viewer = { undo: vi.fn(), redo: vi.fn(), canUndo: () => true, canRedo: () => true, dropHistory: vi.fn() };
      f.replica.pdf.attachViewer(viewer);
      addCue(f.replica, "a");
      advance(2000);
      f.replica.pdf.recordEdit("ink");
      expect(f.replica.undoTarget()).toBe("pdf");
      await f.replica.undo();
      expect(viewer.undo).toHaveBeenCalledOnce();
      expect(f.replica.undoTarget()).toBe("app");
      await f.replica.undo();
      expect(f.replica.readShow().cues).toEqual([]);
      expect(f.replica.redoTarget()).toBe("app");
      await f.replica.redo();
      expect(f.replica.readShow().cues).toHaveLength(1);
      expect(f.replica.redoTarget()).toBe("pdf");
      expect(f.replica.undoTarget()).toBe("app");
    });

    it("a failing PDF undo drops the viewer's history and both PDF stacks", async () => {
      const viewer = {
        undo: () => Promise.reject(new Error("broken")),
        redo: vi.fn(),
        canUndo: () => true,
        canRedo: () => false,
        dropHistory: vi.fn(),
      };
      f.replica.pdf.attachViewer(viewer);
      f.replica.pdf.recordEdit("ink");
      await f.replica.undo();
      expect(viewer.dropHistory).toHaveBeenCalledOnce();
      expect(f.replica.undoTarget()).toBeUndefined();
      expect(f.replica.redoTarget()).toBeUndefined();
    });

    it("ten PDF edits within 250 ms tell the core once; show edits never do", async () => {
      f.replica.pdf.attachViewer({ undo: vi.fn(), redo: vi.fn(), canUndo: () => true, canRedo: () => true, dropHistory: vi.fn() });
      addCue(f.replica, "a");
      advance(1000);
      expect(f.calls).toEqual([]);
      for (let i = 0; i < 10; i++) {
        f.replica.pdf.recordEdit("ink");
        advance(20);
      }
      advance(250);
      expect(f.calls.map((c) => c.command)).toEqual(["mark_document_edited_command"]);
      await f.replica.undo();
      advance(250);
      expect(f.calls).toHaveLength(2);
    });

    it("ignores the viewer's own reports while its undo runs and for one tick after", async () => {
      let report = () => undefined as void;
      const viewer = { undo: () => report(), redo: vi.fn(), canUndo: () => true, canRedo: () => true, dropHistory: vi.fn() };
      report = () => f.replica.pdf.recordEdit("ink");
      f.replica.pdf.attachViewer(viewer);
      f.replica.pdf.recordEdit("ink");
      f.replica.pdf.recordEdit("ink");
      await f.replica.undo();
      f.replica.pdf.recordEdit("ink");
      expect(f.replica.redoTarget()).toBe("pdf");
      advance(0);
      f.replica.pdf.recordEdit("ink");
      expect(f.replica.redoTarget()).toBeUndefined();
    });
  });

  describe("per-user settings", () => {
    const withUsers = (replica: DocumentReplica, defaultUsername: string | null) =>
      replica.writeShow((draft) => {
        draft.root.defaultUsername = defaultUsername;
        draft.userSettingsByUsername.ben = {
          ...draft.userSettingsByUsername[DEFAULT_USER_KEY]!,
          performanceCueJumpPosition: 0.5,
        };
      }, Origin.userSettings("test"));

    it("a new user reads a copy of the default user's settings, stored by the next write", async () => {
      withUsers(f.replica, "ben");
      f.answers.get_effective_username_command = () => "  anna ";
      await f.replica.loadUsername();
      expect(f.replica.username()).toBe("anna");
      expect(f.replica.readShow().userSettingsByUsername.anna?.performanceCueJumpPosition).toBe(0.5);
      expect(f.replica.doc("show").toJSON().userSettingsByUsername).not.toHaveProperty("anna");
      f.replica.ensureActiveUserSettings();
      expect(f.replica.doc("show").toJSON().userSettingsByUsername).toHaveProperty("anna");
      expect(f.replica.showHistory.canUndo()).toBe(false);
    });

    it.each([
      { defaultUsername: "ben", key: "ben" },
      { defaultUsername: null, key: DEFAULT_USER_KEY },
    ])("without a user name the active key is $key", ({ defaultUsername, key }) => {
      withUsers(f.replica, defaultUsername);
      expect(f.replica.activeUserKey()).toBe(key);
    });

    it("an empty or blank effective name counts as none", async () => {
      f.answers.get_effective_username_command = () => "   ";
      await f.replica.loadUsername();
      expect(f.replica.username()).toBeNull();
      expect(f.replica.pageUserKey()).toBe(DEFAULT_USER_KEY);
      f.answers.set_username_command = (args) => args?.username;
      await f.replica.setUsername(" zoe ");
      expect(f.calls.at(-1)).toEqual({ command: "set_username_command", args: { username: "zoe" } });
      expect(f.replica.pageUserKey()).toBe("zoe");
    });
  });

  describe("session", () => {
    it("reads the current user's selections even before they are stored", () => {
      expect(f.replica.readSession().selectedCuesEditByUsername).toEqual({ [DEFAULT_USER_KEY]: [] });
      expect(f.replica.doc("session").toJSON()).toEqual({});
    });

    it("a transform result without a member deletes it from the document", async () => {
      f.replica.transformSession("setCueStandbyState", [["a"], "standby"]);
      expect(f.replica.doc("session").toJSON().cueStandbyStates).toEqual({ a: "standby" });
      const dropping = await writableReplica({
        shared: fakeSharedLibrary({
          applySessionTransform: (_, state) => {
            const { cueStandbyStates: _dropped, ...rest } = state as Record<string, unknown>;
            return rest;
          },
        }),
      });
      dropping.replica.transformSession("setCueStandbyState", [["a"], "standby"]);
      dropping.replica.doc("session").import(f.replica.doc("session").export({ mode: "snapshot" }));
      dropping.replica.transformSession("anything", []);
      expect(dropping.replica.doc("session").toJSON()).not.toHaveProperty("cueStandbyStates");
    });

    it("records only GO writes, each with the cues the GO was completing", () => {
      f.replica.transformSession("setSelectedCuesPerformance", [["a"], DEFAULT_USER_KEY]);
      expect(f.replica.sessionUndoManager.canUndo()).toBe(false);
      f.replica.withExecutingCues(["a", "b"], () =>
        f.replica.transformSession("setCueStandbyState", [["a", "b"], "complete"], Origin.performanceExecute),
      );
      f.replica.transformSession("setCueStandbyState", [["c"], "complete"], Origin.performanceExecute);
      expect(f.replica.sessionUndoManager.topUndoValue()).toEqual([]);
      f.replica.sessionUndoManager.undo();
      expect(f.replica.sessionUndoManager.topUndoValue()).toEqual(["a", "b"]);
      expect(f.replica.readSession().cueStandbyStates).toEqual({ a: "complete", b: "complete" });
    });

    it("a transform's error reaches the caller and changes nothing", () => {
      expect(() => f.replica.transformSession("setCueStandbyState", [["a"], "Ready"])).toThrow(
        "invalid cue standby state: Ready",
      );
      expect(f.replica.doc("session").toJSON()).toEqual({});
    });
  });

  describe("reset and the write gate", () => {
    it("a reset makes new documents, a higher generation and empty histories", () => {
      addCue(f.replica, "a");
      const before = f.replica.doc("show");
      const generation = f.replica.generation;
      let heard = 0;
      f.replica.subscribeShow(() => heard++);
      f.replica.reset();
      expect(f.replica.generation).toBe(generation + 1);
      expect(f.replica.doc("show")).not.toBe(before);
      expect(f.replica.readShow().cues).toEqual([]);
      expect(f.replica.showHistory.canUndo()).toBe(false);
      expect(f.replica.undoTarget()).toBeUndefined();
      expect(heard).toBe(1);
    });

    it("refuses writes until the documents have loaded", () => {
      f.replica.reset();
      addCue(f.replica, "a");
      expect(f.replica.doc("show").toJSON()).toEqual({});
      expect(f.logs.map((l) => l.level)).toEqual(["warn"]);
    });
  });
});

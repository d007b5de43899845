import { beforeEach, describe, expect, it } from "vitest";

import { DEFAULT_TIMER_ID } from "../constants";
import { createSessionActions } from "../session_actions";
import { cue, idSource, LX, SX } from "../testing/builders";
import { FAKE_DEFAULT_CATEGORIES, fakeSharedLibrary } from "../testing/fake_shared_library";
import { skipReason, wasmAvailable, writableReplica, type Fixture } from "../testing/fixture";
import { createShowActions, type ShowActions } from "./show_actions";

describe.skipIf(!wasmAvailable)(`show actions on the replica ${skipReason}`, () => {
  let f: Fixture;
  let actions: ShowActions;
  beforeEach(async () => {
    f = await writableReplica();
    actions = createShowActions(f.replica, idSource());
    f.replica.writeShow((draft) => {
      draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
      draft.cues = [cue("a"), cue("b", { cueCategory: SX })];
    }, "exclude-undo:test:setup");
  });

  it.each<[string, (a: ShowActions) => void, boolean]>([
    ["a cue note", (a) => a.updateCueNote("a", "x"), true],
    ["a category colour", (a) => a.updateCueCategoryColor(LX, "#123456"), true],
    ["the cue scale", (a) => a.setCueScale(2), true],
    ["a category's visibility", (a) => a.setCueCategoryVisibility(LX, "hidden"), false],
    ["the independent numbering switch", (a) => a.setIndependantNumbersForCueCategories(false), false],
    ["the view mode", (a) => a.setShowViewMode("performanceMode"), false],
    ["a timer definition", (a) => a.addTimerDefinition(), false],
    ["a network destination", (a) => a.addNetworkDestination(), false],
    ["an ignored warning", (a) => a.ignore("a", "duplicateCueNumber"), false],
    ["a geometry repair", (a) => a.sanitizeCueGeometry([{ cueId: "a", position: { x: 1, y: 1, page: 1 }, destination: null }]), false],
  ])("an edit of %s is undoable: %s", (_, act, undoable) => {
    const before = f.replica.doc("show").oplogVersion();
    act(actions);
    expect(f.replica.doc("show").oplogVersion().compare(before)).toBe("greater");
    expect(f.replica.showHistory.canUndo()).toBe(undoable);
  });

  it("an empty geometry repair writes nothing", () => {
    const before = f.replica.doc("show").oplogVersion();
    actions.sanitizeCueGeometry([]);
    expect(f.replica.doc("show").oplogVersion().compare(before)).toBe("equal");
  });

  it("deleting a category forgets its cues in every user's selections and in the standby states", () => {
    const session = createSessionActions(f.replica);
    f.replica.transformSession("setSelectedCuesEdit", [["a", "b"], "ben"]);
    session.editSelection.setSelectedCues(["a"]);
    session.setCueStandbyState(["a", "b"], "standby");
    actions.deleteCueCategory(LX);
    const state = f.replica.readSession();
    expect(state.selectedCuesEditByUsername).toEqual({ ben: ["b"], __default__: [] });
    expect(state.cueStandbyStates).toEqual({ b: "standby" });
    expect(f.replica.readShow().cues.map((c) => c.id)).toEqual(["b"]);
  });

  it("deleting a timer also deletes its runtime; the default timer stays", () => {
    actions.addTimerDefinition();
    const id = f.replica.readShow().settings.timers.at(-1)!.id;
    const session = createSessionActions(f.replica);
    session.startTimer(id, 10);
    session.startTimer(DEFAULT_TIMER_ID, 10);
    actions.deleteTimerDefinition(id);
    actions.deleteTimerDefinition(DEFAULT_TIMER_ID);
    expect(Object.keys(f.replica.readSession().root.timers)).toEqual([DEFAULT_TIMER_ID]);
    expect(f.replica.readShow().settings.timers.map((t) => t.id)).toEqual([DEFAULT_TIMER_ID]);
    expect(session.timerRuntime("never-ran")).toEqual({ running: false, startTime: 0, stashedTime: 0 });
  });

  it("a merge takes the merged show, sorts it and prunes the session", () => {
    createSessionActions(f.replica).setCueStandbyState(["a", "b"], "complete");
    const merged = structuredClone(f.replica.readShow());
    merged.cues = [cue("late", { cuePosition: { x: 0, y: 0, page: 2 } }), cue("a")];
    actions.applyMerge({ ...merged, defaultUsername: null });
    expect(f.replica.readShow().cues.map((c) => c.id)).toEqual(["a", "late"]);
    expect(f.replica.readSession().cueStandbyStates).toEqual({ a: "complete" });
    expect(f.replica.showHistory.canUndo()).toBe(true);
  });
});

describe.skipIf(!wasmAvailable)(`show actions that fail leave both documents as they were ${skipReason}`, () => {
  // A shared library whose named step fails; every other step works as usual.
  const failingAt = (step: string) => {
    const working = fakeSharedLibrary();
    return fakeSharedLibrary({
      applySessionTransform(name, state, args) {
        if (name === step) throw `${step} failed`;
        return working.applySessionTransform(name, state, args);
      },
      sanitizeShowFileReferences(show) {
        if (step === "sanitizeShowFileReferences") throw `${step} failed`;
        return working.sanitizeShowFileReferences(show);
      },
    });
  };
  const mergedShow = (f: Fixture) => ({ ...structuredClone(f.replica.readShow()), cues: [cue("a")], defaultUsername: null });

  it.each<[string, string, (a: ShowActions, f: Fixture) => void]>([
    ["deleting a timer", "deleteTimerRuntime", (a, f) => a.deleteTimerDefinition(f.replica.readShow().settings.timers.at(-1)!.id)],
    ["merging, when the session's cue references cannot be pruned", "pruneCueReferences", (a, f) => a.applyMerge(mergedShow(f))],
    ["merging, when the references cannot be repaired", "sanitizeShowFileReferences", (a, f) => a.applyMerge(mergedShow(f))],
    ["deleting a category with cues", "deleteCueStandbyStates", (a) => a.deleteCueCategory(SX)],
    ["deleting the cues after a page", "deleteCueStandbyStates", (a) => a.deleteCuesAfterPage(0)],
  ])("%s (failing at %s)", async (_, step, act) => {
    const f = await writableReplica({ shared: failingAt(step) });
    const actions = createShowActions(f.replica, idSource());
    f.replica.writeShow((draft) => {
      draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
      draft.cues = [cue("a"), cue("b", { cueCategory: SX })];
    }, "exclude-undo:test:setup");
    actions.addTimerDefinition();
    createSessionActions(f.replica).setCueStandbyState(["a", "b"], "standby");
    const show = f.replica.doc("show").oplogVersion();
    const session = f.replica.doc("session").oplogVersion();

    expect(() => act(actions, f)).toThrow(`${step} failed`);
    expect(f.replica.doc("show").oplogVersion().compare(show)).toBe("equal");
    expect(f.replica.doc("session").oplogVersion().compare(session)).toBe("equal");
  });
});

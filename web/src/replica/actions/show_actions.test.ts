import { beforeEach, describe, expect, it } from "vitest";

import { DEFAULT_TIMER_ID } from "../constants";
import { createSessionActions } from "../session_actions";
import { cue, idSource, LX, SX } from "../testing/builders";
import { FAKE_DEFAULT_CATEGORIES } from "../testing/fake_shared_library";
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
    session.edit.setSelectedCues(["a"]);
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

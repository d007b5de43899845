// The session actions: selections of edit and performance mode, standby
// states and timers, each one named transform of the shared library.
// Performance-mode selection always works on whole linked groups.
import { DEFAULT_TIMER_ID } from "./constants";
import { isObject } from "./json";
import { linkedCueGroup } from "./links";
import type { DocumentReplica } from "./replica";
import { applySessionTransform } from "./session_transforms";
import { IDLE_TIMER } from "./session_schema";
import type { SessionState, TimerRuntime } from "./types";
import { lookupViewMode } from "./user_settings";

export interface SelectionActions {
  setSelectedCues(ids: readonly string[]): void;
  deselectCues(ids: readonly string[]): void;
  toggleSelectCue(id: string): void;
  deselectAllCuesExcept(ids: readonly string[]): void;
  getSelectedCues(): string[];
}

export type SelectionMode = "edit" | "performance";

const SELECTION_MAPS = {
  edit: "selectedCuesEditByUsername",
  performance: "selectedCuesPerformanceByUsername",
} as const;

export function selectedCues(session: SessionState, mode: SelectionMode, userKey: string): string[] {
  const entries = session[SELECTION_MAPS[mode]];
  const selection = isObject(entries) ? entries[userKey] : undefined;
  return Array.isArray(selection) ? selection.filter((id): id is string => typeof id === "string") : [];
}

export function createSessionActions(replica: DocumentReplica) {
  const transform = (name: string, ...args: unknown[]) => replica.transformSession(name, args);
  const prepareTransform = (name: string, ...args: unknown[]) =>
    replica.prepareSessionWrite((draft) => applySessionTransform(replica.shared, draft, name, args));
  const forgetting = (ids: readonly string[]) => (draft: SessionState) => {
    for (const [mode, map] of Object.entries(SELECTION_MAPS)) {
      const users = isObject(draft[map]) ? Object.keys(draft[map]) : [];
      const name = mode === "edit" ? "deselectCuesEdit" : "deselectCuesPerformance";
      for (const key of users) applySessionTransform(replica.shared, draft, name, [[...ids], key]);
    }
    applySessionTransform(replica.shared, draft, "deleteCueStandbyStates", [[...ids]]);
  };
  const user = () => replica.pageUserKey();
  const groupOf = (ids: readonly string[]) => linkedCueGroup(replica.readShow().cues, ids);
  const current = (mode: SelectionMode) => selectedCues(replica.readSession(), mode, user());

  const editSelection: SelectionActions = {
    setSelectedCues: (ids) => transform("setSelectedCuesEdit", [...ids], user()),
    deselectCues: (ids) => transform("deselectCuesEdit", [...ids], user()),
    toggleSelectCue: (id) => transform("toggleSelectCueEdit", id, user()),
    deselectAllCuesExcept: (ids) => transform("deselectAllCuesExceptEdit", [...ids], user()),
    getSelectedCues: () => current("edit"),
  };

  const performanceSelection: SelectionActions = {
    setSelectedCues: (ids) => transform("setSelectedCuesPerformance", groupOf(ids), user()),
    deselectCues: (ids) => transform("deselectCuesPerformance", [...ids], user()),
    toggleSelectCue: (id) => {
      const group = groupOf([id]);
      const selected = current("performance");
      const next = group.some((member) => selected.includes(member))
        ? selected.filter((member) => !group.includes(member))
        : [...selected, ...group.filter((member) => !selected.includes(member))];
      transform("setSelectedCuesPerformance", next, user());
    },
    deselectAllCuesExcept: (ids) => transform("deselectAllCuesExceptPerformance", [...ids], user()),
    getSelectedCues: () => current("performance"),
  };

  // The selection of the current view mode: edit in "editMode", performance (by groups) otherwise.
  const forViewMode = (): SelectionActions => {
    if (lookupViewMode(replica.readShow(), replica.username()) === "editMode") return editSelection;
    return {
      ...performanceSelection,
      deselectCues: (ids) => performanceSelection.deselectCues(groupOf(ids)),
    };
  };

  return {
    editSelection,
    performanceSelection,
    forViewMode,
    clearAllCueSelections: () => transform("clearAllCueSelections", user()),
    ensureActiveSessionSelections: () => transform("ensureActiveSessionSelections", user()),
    startTimer: (timerId = DEFAULT_TIMER_ID, time = Date.now()) => transform("startTimer", timerId, time),
    stopTimer: (timerId = DEFAULT_TIMER_ID, time = Date.now()) => transform("stopTimer", timerId, time),
    resetTimer: (timerId = DEFAULT_TIMER_ID, time = Date.now()) => transform("resetTimer", timerId, time),
    deleteTimerRuntime: (timerId: string) => transform("deleteTimerRuntime", timerId),
    stopAndResetAllTimers: (time = Date.now()) => transform("stopAndResetAllTimers", time),
    setCueStandbyState: (ids: readonly string[], state: string) => transform("setCueStandbyState", [...ids], state),
    deleteCueStandbyStates: (ids: readonly string[]) => transform("deleteCueStandbyStates", [...ids]),
    pruneCueReferences: (validIds: readonly string[]) => transform("pruneCueReferences", [...validIds]),
    // Cues that are about to go: out of every user's selections and standby states, in one write.
    forgetCues: (ids: readonly string[]) => {
      if (ids.length > 0) replica.writeSession(forgetting(ids));
    },
    // The same session changes computed at once, where they may fail, and
    // written when the answered function runs (after the show's change).
    prepared: {
      deleteTimerRuntime: (timerId: string) => prepareTransform("deleteTimerRuntime", timerId),
      pruneCueReferences: (validIds: readonly string[]) => prepareTransform("pruneCueReferences", [...validIds]),
      forgetCues: (ids: readonly string[]): (() => void) =>
        ids.length > 0 ? replica.prepareSessionWrite(forgetting(ids)) : () => undefined,
    },
    timerRuntime: (timerId: string): TimerRuntime => {
      const timers = replica.readSession().root.timers;
      const runtime = isObject(timers) ? timers[timerId] : undefined;
      return isObject(runtime) ? runtime : { ...IDLE_TIMER };
    },
  };
}

export type SessionActions = ReturnType<typeof createSessionActions>;

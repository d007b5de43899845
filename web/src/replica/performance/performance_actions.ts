// Performance mode's operations on a page's replica: GO, Back, the next and
// previous cue, Reset Show and the selection by click and by keys. Every
// caller (keys, the app bar, widgets in either window, OSC control) goes
// through these, so one press is one GO. Each operation reads the replica as
// it is now and commits at once: the page is single-threaded, so a second
// GO sees the first one's result.
import type { ShowActions } from "../actions/show_actions";
import { Origin } from "../constants";
import { pageDestination } from "../destinations";
import { isObject } from "../json";
import { linkLabelAnchor, linkModel } from "../links";
import type { DocumentReplica } from "../replica";
import { categoriesWithVisibility } from "../selectors";
import { selectedCues, type SessionActions } from "../session_actions";
import { applySessionTransform } from "../session_transforms";
import type { Cue, CueExtension } from "../types";
import { extensionKind } from "../actions/cue_extensions";
import {
  clickSelection,
  findNextReadyCue,
  nextVisibleCue,
  previousVisibleCue,
  shiftArrowToggle,
  visibilityLookup,
  type ClickModifiers,
} from "./cue_run";
import { extensionExecutorFor, type ExecutorEnv, type ExecutorResult, type OscSend } from "./executors";
import { findTimerDefinition } from "./timers";

// What performance mode asks of the script view; a page without one (the widgets window) does not scroll.
export interface PerformanceView {
  // Scrolls to a cue with the other cues of its group, as the user's follow settings say.
  follow(cueId: string, groupIds: readonly string[]): void;
  // Scrolls the current view to the cue ("g"), whatever the follow mode.
  scrollToSelection(cueId: string): void;
}

export interface PerformanceDeps {
  replica: DocumentReplica;
  show: ShowActions;
  session: SessionActions;
  // Sends an OSC message through the core; its failure is the command wrapper's to show.
  sendOsc(message: OscSend): void;
  now?: () => number;
  view?: () => PerformanceView | undefined;
  // After an OSC or timer extension was stored (the cue warnings recompute).
  extensionsStored?: () => void;
  // Opens the flag-note pop-up of a cue.
  openFlagNote?: (cueId: string) => void;
}

export interface ExecutedCue {
  cueId: string;
  results: ExecutorResult[];
}

const cueOrders = new WeakMap<readonly Cue[], Map<string, number>>();

function orderOf(cues: readonly Cue[]): Map<string, number> {
  let order = cueOrders.get(cues);
  if (!order) cueOrders.set(cues, (order = new Map(cues.map((cue, index) => [cue.id, index]))));
  return order;
}

export function createPerformanceActions(deps: PerformanceDeps) {
  const { replica, show, session } = deps;
  const now = deps.now ?? Date.now;
  let lastExecution: ExecutedCue[] = [];

  // The show as performance mode reads it, at this moment.
  const snapshot = () => {
    const state = replica.readShow();
    const categories = categoriesWithVisibility(state, replica.activeUserKey());
    const links = linkModel(state.cues, categories);
    const order = orderOf(state.cues);
    const sessionState = replica.readSession();
    return {
      state,
      cues: state.cues,
      categories,
      visibility: visibilityLookup(categories),
      order,
      standby: sessionState.cueStandbyStates,
      selected: selectedCues(sessionState, "performance", replica.pageUserKey()),
      // The link groups of `ids`, together, in cue order.
      groupOf: (ids: Iterable<string>): string[] => {
        const members = new Set<string>();
        for (const id of ids) for (const member of links.groupOf(id)) members.add(member);
        return [...members].sort((a, b) => order.get(a)! - order.get(b)!);
      },
    };
  };

  const follow = (cueId: string, group: readonly string[]) => {
    deps.view?.()?.follow(cueId, group.filter((id) => id !== cueId));
  };

  const executorEnv = (): ExecutorEnv => ({
    now,
    startTimer: (id, time) => session.startTimer(id, time),
    stopTimer: (id, time) => session.stopTimer(id, time),
    resetTimer: (id, time) => session.resetTimer(id, time),
    timerRuntime: (id) => {
      const timers = replica.readSession().root.timers;
      const runtime = isObject(timers) ? timers[id] : undefined;
      return isObject(runtime) ? runtime : undefined;
    },
    timerDefinition: (id) => findTimerDefinition(replica.readShow().settings.timers, id),
    networkDestinations: () => replica.readShow().settings.networkDestinations,
    storeExtension: (cueId, extension, index) => {
      show.setCueExtensionData(cueId, extension, index);
      const kind = extensionKind(extension);
      if (kind === "osc" || kind === "timer") deps.extensionsStored?.();
    },
    sendOsc: deps.sendOsc,
  });

  // Runs every extension of each cue in order; a failure is kept as its result and the rest go on.
  const execute = (cues: readonly Cue[]): ExecutedCue[] => {
    const env = executorEnv();
    return cues.map((cue) => {
      const seen: Record<string, number> = {};
      const results: ExecutorResult[] = [];
      for (const extension of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
        const kind = extensionKind(extension);
        if (kind === undefined) continue;
        const index = seen[kind] ?? 0;
        seen[kind] = index + 1;
        try {
          results.push(extensionExecutorFor(extension)(cue.id, extension as CueExtension, index, env));
        } catch (error) {
          results.push({ result: "Error", message: String(error) });
        }
      }
      return { cueId: cue.id, results };
    });
  };

  const setSelection = (ids: readonly string[]) => session.performanceSelection.setSelectedCues(ids);

  const actions = {
    // GO: calls the cues in standby (or the next ready cue's group), marks
    // them complete and puts the next ready cue's group in standby, in one
    // step of the performance history. Answers the new standby cue's id.
    performGo(): string | undefined {
      const run = snapshot();
      let calling: string[];
      if (run.selected.length === 0) {
        const first = findNextReadyCue(run.cues, run.visibility, run.standby);
        calling = first ? run.groupOf([first.id]) : [];
      } else {
        calling = run.groupOf(run.selected);
      }
      // A GO with nothing to call (the show at its end) changes nothing: under
      // a flood of OSC GOs it is most of them, so it makes nothing it need not.
      lastExecution = calling.length === 0 ? [] : execute(calling.map((id) => run.cues[run.order.get(id)!]!));
      const next = findNextReadyCue(run.cues, run.visibility, run.standby, calling);
      const nextSelection = next ? run.groupOf([next.id]) : [];
      if (calling.length > 0) {
        const user = replica.pageUserKey();
        replica.withExecutingCues(calling, () =>
          replica.writeSession((draft) => {
            applySessionTransform(replica.shared, draft, "setCueStandbyState", [calling, "complete"]);
            applySessionTransform(replica.shared, draft, "setSelectedCuesPerformance", [nextSelection, user]);
          }, Origin.performanceExecute),
        );
      }
      if (next) follow(next.id, nextSelection);
      return next?.id;
    },

    // Back: undoes the last GO of this page; its cues are ready and in standby again.
    performBack(): boolean {
      const history = replica.sessionUndoManager;
      const called = history.topUndoValue();
      const undone = history.undo();
      if (undone && Array.isArray(called)) {
        const ids = called.filter((id): id is string => typeof id === "string");
        const user = replica.pageUserKey();
        replica.writeSession((draft) => {
          applySessionTransform(replica.shared, draft, "setSelectedCuesPerformance", [ids, user]);
          applySessionTransform(replica.shared, draft, "setCueStandbyState", [ids, "ready"]);
        });
      }
      return undone;
    },

    selectNextCue(): string | undefined {
      const run = snapshot();
      const last = [...run.selected].filter((id) => run.order.has(id)).sort((a, b) => run.order.get(b)! - run.order.get(a)!)[0];
      const target =
        run.selected.length === 0
          ? findNextReadyCue(run.cues, run.visibility, run.standby)
          : nextVisibleCue(run.cues, run.visibility, last === undefined ? [] : [last]);
      return target ? actions.standBy(target.id) : undefined;
    },

    selectPreviousCue(): string | undefined {
      const run = snapshot();
      const first = [...run.selected].filter((id) => run.order.has(id)).sort((a, b) => run.order.get(a)! - run.order.get(b)!)[0];
      const target = first === undefined ? undefined : previousVisibleCue(run.cues, run.visibility, [first]);
      return target ? actions.standBy(target.id) : undefined;
    },

    // Puts a cue's group in standby and follows it.
    standBy(cueId: string): string {
      const group = snapshot().groupOf([cueId]);
      follow(cueId, group);
      setSelection(group);
      return cueId;
    },

    // Every cue ready, no selection, every timer stopped at zero, no recorded time.
    resetShow(): void {
      const time = now();
      const ids = replica.readShow().cues.map((cue) => cue.id);
      const user = replica.pageUserKey();
      replica.writeSession((draft) => {
        applySessionTransform(replica.shared, draft, "setCueStandbyState", [ids, "ready"]);
        applySessionTransform(replica.shared, draft, "setSelectedCuesPerformance", [[], user]);
        applySessionTransform(replica.shared, draft, "stopAndResetAllTimers", [time]);
      });
      const recorded = (extension: unknown) =>
        isObject(extension) &&
        (["clock", "timer"] as const).some((kind) => isObject(extension[kind]) && (extension[kind] as { displayTime?: unknown }).displayTime != null);
      if (!replica.readShow().cues.some((cue) => Array.isArray(cue.cueExtensions) && cue.cueExtensions.some(recorded))) return;
      replica.writeShow((draft) => {
        for (const cue of draft.cues) {
          for (const extension of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
            for (const kind of ["clock", "timer"] as const) {
              const body = isObject(extension) ? extension[kind] : undefined;
              if (isObject(body) && body.displayTime != null) body.displayTime = null;
            }
          }
        }
      });
    },

    // The selected cues are ready again (ArrowLeft).
    markSelectionReady(): void {
      const selected = snapshot().selected;
      if (selected.length > 0) session.setCueStandbyState(selected, "ready");
    },

    // A click on a cue's body in performance mode.
    clickCue(cueId: string, modifiers: ClickModifiers): void {
      const run = snapshot();
      if (modifiers.command && !modifiers.shift && run.selected.includes(cueId)) {
        session.performanceSelection.deselectCues(run.groupOf([cueId]));
        return;
      }
      setSelection(run.groupOf(clickSelection(run.cues.map((cue) => cue.id), run.selected, cueId, modifiers)));
    },

    // Toggles a cue's whole link group in the selection.
    toggleGroup(cueId: string): void {
      session.performanceSelection.toggleSelectCue(cueId);
    },

    // Shift+ArrowDown / Shift+ArrowUp.
    extendSelection(direction: "down" | "up"): void {
      const run = snapshot();
      const target = shiftArrowToggle(run.cues, run.visibility, run.selected, direction, (id) => run.groupOf([id]));
      if (target !== undefined) actions.toggleGroup(target);
    },

    // "f": flags the first selected cue that is not hidden and opens its note.
    flagSelectedCue(): boolean {
      const run = snapshot();
      const hidden = (cue: Cue | undefined) => cue === undefined || run.visibility(cue.cueCategory) === "hidden";
      const byId = new Map(run.cues.map((cue) => [cue.id, cue]));
      const cue = run.selected.map((id) => byId.get(id)).find((candidate) => !hidden(candidate));
      if (!cue) return false;
      const flag = (Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []).find((extension) => isObject(extension?.flag))?.flag;
      if (!(isObject(flag) && flag.flagged === true)) show.setCueExtensionData(cue.id, { flag: { flagged: true, note: null } }, 0);
      deps.openFlagNote?.(cue.id);
      return true;
    },

    // "c" circles (or uncircles) and "x" strikes through (or not) the selected cues' page labels.
    toggleSelectedLabels(what: "circle" | "strikethrough"): void {
      const run = snapshot();
      const byId = new Map(run.cues.map((cue) => [cue.id, cue]));
      const links = linkModel(run.cues, run.categories);
      const anchors = new Set<string>();
      for (const id of run.selected) {
        const cue = byId.get(id);
        if (!cue) continue;
        const anchor = byId.get(linkLabelAnchor(cue, byId, links));
        if (anchor && pageDestination(anchor.cueDestination) !== undefined) anchors.add(anchor.id);
      }
      if (anchors.size === 0) return;
      const labels = [...anchors].map((id) => byId.get(id)!);
      if (what === "circle") {
        const shape = labels.every((cue) => cue.cueDestinationShape === "circle") ? "none" : "circle";
        replica.writeShow((draft) => {
          for (const cue of draft.cues) if (anchors.has(cue.id)) cue.cueDestinationShape = shape;
        });
      } else {
        const struck = !labels.every((cue) => cue.cueDestinationStrikethrough === true);
        replica.writeShow((draft) => {
          for (const cue of draft.cues) if (anchors.has(cue.id)) cue.cueDestinationStrikethrough = struck;
        });
      }
    },

    // "g": brings the last selected cue into view.
    scrollToSelectedCues(): boolean {
      const last = snapshot().selected.at(-1);
      if (last === undefined) return false;
      deps.view?.()?.scrollToSelection(last);
      return true;
    },

    // What the last GO's extensions answered (for tests and logs; never shown).
    lastExecution: (): readonly ExecutedCue[] => lastExecution,
  };
  return actions;
}

export type PerformanceActions = ReturnType<typeof createPerformanceActions>;

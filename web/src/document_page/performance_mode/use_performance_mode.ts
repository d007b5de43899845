// Performance mode on the script page: the page-level Space handler that
// runs before anything else, the performance keys, GO, Back and Reset Show
// for OSC control, the widgets window's commands, the click selection on
// cues, and the view following the performance selection.
import { useEffect, useMemo } from "react";

import { handlePerformanceModeKey, type KeyPress } from "../../replica/performance/keys";
import { selectedCues } from "../../replica/session_actions";
import { lookupViewMode } from "../../replica/user_settings";
import { useReplica, useShow, useViewMode } from "../hooks";
import { usePageServices, useViewContext } from "../page_services";
import type { ModeBehaviour, PageActions } from "../slots";
import { isTextEntry } from "../shell/use_page_keys";
import { setFlagPopoverTrigger } from "../window_state/window_state";
import { followSettings } from "./follow_view";
import { scriptPerformance } from "./script_performance";

export function useScriptPerformance() {
  return scriptPerformance(useReplica(), usePageServices());
}

export const SPACE_KEY_MEASURE = "performance-space-key";

function useSpaceFirst(performing: () => boolean, go: () => void, back: () => void): void {
  useEffect(() => {
    const swallowed = (event: KeyboardEvent) => event.key === " " && performing() && !isTextEntry(event.target);
    const down = (event: KeyboardEvent) => {
      if (!swallowed(event)) return;
      // Nothing else sees it: a focused button is not pressed as well.
      event.preventDefault();
      event.stopPropagation();
      if (event.repeat) return;
      const started = performance.now();
      if (event.shiftKey) back();
      else go();
      // The last key's handling, GO or Back with what renders inside it, for the benchmarks (one entry, replaced each time).
      performance.clearMeasures(SPACE_KEY_MEASURE);
      performance.measure(SPACE_KEY_MEASURE, { start: started });
    };
    const up = (event: KeyboardEvent) => {
      if (swallowed(event)) event.preventDefault();
    };
    window.addEventListener("keydown", down, true);
    window.addEventListener("keyup", up, true);
    return () => {
      window.removeEventListener("keydown", down, true);
      window.removeEventListener("keyup", up, true);
    };
  }, [performing, go, back]);
}

// Every change of the selection, the mode, the view or the follow settings
// follows the last selected cue with the others (unless GO just did). The
// selection is watched here, not rendered: a GO re-renders only what shows it.
function useFollowSelection(): void {
  const replica = useReplica();
  const performance = useScriptPerformance();
  const mode = useViewMode();
  const settings = useShow(() => JSON.stringify(followSettings(replica)));
  const context = useViewContext();
  useEffect(() => {
    if (mode !== "performanceMode") {
      performance.followed.key = undefined;
      return undefined;
    }
    if (!context) return undefined;
    let seen: readonly string[] | undefined;
    const follow = () => {
      const selected = selectedCues(replica.readSession(), "performance", replica.pageUserKey());
      if (seen && sameIds(seen, selected)) return;
      seen = selected;
      const last = selected.at(-1);
      if (last === undefined || performance.followKey(selected) === performance.followed.key) return;
      performance.view.follow(last, selected.filter((id) => id !== last));
    };
    follow();
    // After the write's own code: a GO follows its cue itself, right after writing.
    let live = true;
    const stop = replica.subscribeSession(() => queueMicrotask(() => live && follow()));
    return () => {
      live = false;
      stop();
    };
  }, [replica, performance, mode, settings, context]);
}

const sameIds = (a: readonly string[], b: readonly string[]) => a.length === b.length && a.every((id, i) => id === b[i]);

export function usePerformanceMode(actions: PageActions): ModeBehaviour {
  const replica = useReplica();
  const services = usePageServices();
  const { actions: perf } = useScriptPerformance();
  // Not while a dialog asks something: its keys are its own.
  const performing = useMemo(
    () => () =>
      lookupViewMode(replica.readShow(), replica.username()) === "performanceMode" && document.querySelector("[aria-modal='true']") === null,
    [replica],
  );
  useSpaceFirst(performing, perf.performGo, perf.performBack);
  useFollowSelection();

  return useMemo<ModeBehaviour>(
    () => ({
      handleKey: (event) => performing() && handlePerformanceModeKey(perf, event),
      oscBehaviours: {
        go: () => void perf.performGo(),
        back: () => void perf.performBack(),
        resetShow: () => perf.resetShow(),
      },
      externalCommand: (payload) => {
        if (payload.command === "performanceModeKeydown") {
          if (!performing() || typeof payload.key !== "string") return true;
          if (payload.key === "Escape") actions.clearSelection();
          else handlePerformanceModeKey(perf, payload as unknown as KeyPress);
          return true;
        }
        if (payload.command === "goToCue" && typeof payload.cueId === "string") {
          if (actions.goToCue(payload.cueId, { select: true }) === 1 && payload.openFlagNote === true) {
            services.window.update((state) => setFlagPopoverTrigger(state, payload.cueId as string));
          }
          return true;
        }
        return false;
      },
      cueInteraction: {
        expandedCues: [],
        onPointerDown: (cueId, event) => {
          if (event.button !== 0) return;
          perf.clickCue(cueId, { shift: event.shiftKey, command: event.ctrlKey || event.metaKey });
        },
      },
    }),
    [actions, perf, performing, services],
  );
}

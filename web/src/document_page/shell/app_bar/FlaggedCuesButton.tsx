// The flagged cues: a badge with their number, and a list that goes to a
// cue (opening its flag note) or, with Shift, clears its flag.
import { useSyncExternalStore } from "react";

import { isObject } from "../../../replica/json";
import { categoriesWithVisibility } from "../../../replica/selectors";
import type { Cue } from "../../../replica/types";
import { useShow, useShowActions } from "../../hooks";
import { useWindowRule } from "../../page_services";
import { cueLabel, inkOn } from "../../script_view/cue_text";
import { FlagIcon } from "../../script_view/icons";
import { setFlagPopoverTrigger } from "../../window_state/window_state";
import type { PageActions } from "../../slots";
import { Popover } from "./Popover";

// The cue's first flag extension, when it has one.
export function firstFlag(cue: Cue): { flagged: boolean; note: string | null } | undefined {
  for (const extension of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
    if (isObject(extension) && isObject(extension.flag)) {
      return { flagged: extension.flag.flagged === true, note: typeof extension.flag.note === "string" ? extension.flag.note : null };
    }
  }
  return undefined;
}

// Whether Shift is held, followed by one pair of key listeners for all the
// controls that show it (a table draws a flag on many of its rows).
let shiftHeld = false;
const shiftWatchers = new Set<() => void>();

function followShift(event: KeyboardEvent) {
  if (event.shiftKey === shiftHeld) return;
  shiftHeld = event.shiftKey;
  for (const watcher of shiftWatchers) watcher();
}

function watchShift(watcher: () => void): () => void {
  if (shiftWatchers.size === 0) {
    window.addEventListener("keydown", followShift);
    window.addEventListener("keyup", followShift);
  }
  shiftWatchers.add(watcher);
  return () => {
    shiftWatchers.delete(watcher);
    if (shiftWatchers.size > 0) return;
    window.removeEventListener("keydown", followShift);
    window.removeEventListener("keyup", followShift);
    shiftHeld = false;
  };
}

export function useShiftHeld(): boolean {
  return useSyncExternalStore(watchShift, () => shiftHeld, () => false);
}

export function FlaggedCuesButton({ actions }: { actions: PageActions }) {
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  const showActions = useShowActions();
  const rule = useWindowRule();
  const shift = useShiftHeld();
  const byId = new Map(categories.map((category) => [category.id, category]));
  const flagged = cues.filter((cue) => byId.get(cue.cueCategory)?.visible !== false && firstFlag(cue)?.flagged);
  return (
    <Popover title="Flagged Cues" label={<FlagIcon size={18} />} badge={flagged.length} disabled={flagged.length === 0}>
      {(close) => (
        <ul className="menu-list flagged-list" role="menu">
          {flagged.map((cue) => {
            const category = byId.get(cue.cueCategory);
            const note = firstFlag(cue)?.note;
            return (
              <li key={cue.id} role="none">
                <button
                  type="button"
                  role="menuitem"
                  className="flagged-cue"
                  style={{ background: category?.color, color: inkOn(category?.color ?? "#888888") }}
                  title={shift ? "Hold shift and click to clear flag" : (note ?? undefined)}
                  onClick={(event) => {
                    if (event.shiftKey) {
                      showActions.setCueExtensionData(cue.id, { flag: { flagged: false, note: null } }, 0);
                      return;
                    }
                    actions.goToCue(cue.id, { select: true });
                    close();
                    if (note) rule(setFlagPopoverTrigger, cue.id);
                  }}
                >
                  {cueLabel(category, cue)}
                </button>
              </li>
            );
          })}
        </ul>
      )}
    </Popover>
  );
}

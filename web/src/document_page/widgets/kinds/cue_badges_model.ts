// What the cue badges show: the last complete cue and the next upcoming cue,
// of the whole show or of each visible category.
import { findNextReadyCue, standbyStateOf, visibilityLookup, type StandbyStates } from "../../../replica/performance/cue_run";
import type { CategoryWithVisibility } from "../../../replica/selectors";
import type { Cue } from "../../../replica/types";

export interface BadgeItem {
  category: CategoryWithVisibility | undefined;
  cue: Cue | undefined;
}

export function lastCompleteCue(cues: readonly Cue[], states: StandbyStates): Cue | undefined {
  for (let i = cues.length - 1; i >= 0; i--) if (standbyStateOf(states, cues[i]!.id) === "complete") return cues[i];
  return undefined;
}

// The first ready cue of a visible category after the last complete cue.
export function findNextUpcomingCue(cues: readonly Cue[], categories: readonly CategoryWithVisibility[], states: StandbyStates): Cue | undefined {
  return findNextReadyCue(cues, visibilityLookup(categories), states);
}

// One badge per visible category, with `pick` applied to that category's cues alone.
export function perCategory(
  cues: readonly Cue[],
  categories: readonly CategoryWithVisibility[],
  pick: (cues: readonly Cue[], categories: readonly CategoryWithVisibility[]) => Cue | undefined,
): BadgeItem[] {
  return categories
    .filter((category) => category.visible)
    .map((category) => ({
      category,
      cue: pick(
        cues.filter((cue) => cue.cueCategory === category.id),
        [category],
      ),
    }));
}

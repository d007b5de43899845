// Stepping through the cue list to the neighbouring cue the user calls:
// one whose category's visibility is "visible" (not hidden, not skipped).
import type { Cue } from "./types";

interface CategoryVisibility {
  id: string;
  visibility: string;
}

function visibleCategories(categories: readonly CategoryVisibility[]): Set<string> {
  return new Set(categories.filter((category) => category.visibility === "visible").map((category) => category.id));
}

// The first visible cue after the last of the reference ids (from the top when there is none, or it is unknown).
export function nextVisibleCue(cues: readonly Cue[], categories: readonly CategoryVisibility[], reference: readonly string[]): Cue | undefined {
  const visible = visibleCategories(categories);
  const last = reference.at(-1);
  const at = last === undefined ? -1 : cues.findIndex((cue) => cue.id === last);
  return cues.slice(at + 1).find((cue) => visible.has(cue.cueCategory));
}

// The nearest visible cue above the last of the reference ids (nothing without one, or at the top).
export function previousVisibleCue(cues: readonly Cue[], categories: readonly CategoryVisibility[], reference: readonly string[]): Cue | undefined {
  const visible = visibleCategories(categories);
  const last = reference.at(-1);
  const at = last === undefined ? -1 : cues.findIndex((cue) => cue.id === last);
  if (at <= 0) return undefined;
  return cues
    .slice(0, at)
    .reverse()
    .find((cue) => visible.has(cue.cueCategory));
}

// The order in which a show is called: which cue a GO calls when nothing is
// in standby, which comes next, and how the arrow keys and clicks move the
// performance selection. Pure rules over the cue list (kept in cue order),
// the categories with the user's visibility and the shared standby states.
import { isObject } from "../json";

export interface RunCue {
  id: string;
  cueCategory: string;
}

export interface RunCategory {
  id: string;
  // "visible" (called and shown), "skipped" (shown, never chosen) or "hidden".
  visibility: string;
}

export type StandbyStates = Readonly<Record<string, unknown>>;

// Visibility by category id; a category the map lacks counts as visible.
export type VisibilityOf = (categoryId: string) => string;

// One lookup per list of categories: a GO reads it each time, and the list
// stays the same object while the show's categories and visibility do.
const lookups = new WeakMap<readonly RunCategory[], VisibilityOf>();

export function visibilityLookup(categories: readonly RunCategory[]): VisibilityOf {
  let lookup = lookups.get(categories);
  if (!lookup) {
    const byId = new Map(categories.map((category) => [category.id, category.visibility]));
    lookup = (id) => byId.get(id) ?? "visible";
    lookups.set(categories, lookup);
  }
  return lookup;
}

export function standbyStateOf(states: StandbyStates | undefined, cueId: string): string {
  const state = isObject(states) ? states[cueId] : undefined;
  return typeof state === "string" ? state : "ready";
}

// The first ready cue of a visible category after the boundary: the last cue
// (scanning from the end) that is being called or already complete. So cues
// in standby, of skipped or hidden categories, and above the last completed
// cue are never chosen.
export function findNextReadyCue<C extends RunCue>(
  cues: readonly C[],
  visibility: VisibilityOf,
  states: StandbyStates | undefined,
  calledIds: readonly string[] = [],
): C | undefined {
  const called = new Set(calledIds);
  let boundary = -1;
  for (let i = cues.length - 1; i >= 0; i--) {
    const cue = cues[i]!;
    if (called.has(cue.id) || standbyStateOf(states, cue.id) === "complete") {
      boundary = i;
      break;
    }
  }
  for (let i = boundary + 1; i < cues.length; i++) {
    const cue = cues[i]!;
    if (visibility(cue.cueCategory) === "visible" && standbyStateOf(states, cue.id) === "ready") return cue;
  }
  return undefined;
}

function indexOfLast(cues: readonly RunCue[], referenceIds: readonly string[]): number {
  const last = referenceIds.at(-1);
  return last === undefined ? -1 : cues.findIndex((cue) => cue.id === last);
}

// The first cue of a visible category after the last reference id (from the
// top when there is none or it is unknown).
export function nextVisibleCue<C extends RunCue>(
  cues: readonly C[],
  visibility: VisibilityOf,
  referenceIds: readonly string[],
): C | undefined {
  for (let i = indexOfLast(cues, referenceIds) + 1; i < cues.length; i++) {
    if (visibility(cues[i]!.cueCategory) === "visible") return cues[i];
  }
  return undefined;
}

// The nearest cue of a visible category above the last reference id; nothing
// without a reference, or when it is the first cue or unknown.
export function previousVisibleCue<C extends RunCue>(
  cues: readonly C[],
  visibility: VisibilityOf,
  referenceIds: readonly string[],
): C | undefined {
  for (let i = indexOfLast(cues, referenceIds) - 1; i >= 0; i--) {
    if (visibility(cues[i]!.cueCategory) === "visible") return cues[i];
  }
  return undefined;
}

// The ids of `ids` ordered as the cue list orders them (unknown ids dropped).
export function inCueOrder(order: ReadonlyMap<string, number>, ids: readonly string[]): string[] {
  return ids.filter((id) => order.has(id)).sort((a, b) => order.get(a)! - order.get(b)!);
}

export function cueOrderIndex(cues: readonly RunCue[]): Map<string, number> {
  return new Map(cues.map((cue, index) => [cue.id, index]));
}

export interface ClickModifiers {
  shift: boolean;
  // Command on macOS, Control elsewhere.
  command: boolean;
}

// The performance selection after a click on a cue, before it is widened to
// link groups. A Command-click on a selected cue is the caller's (it
// deselects the cue's group).
export function clickSelection(
  allIds: readonly string[],
  selected: readonly string[],
  clicked: string,
  modifiers: ClickModifiers,
): string[] {
  if (modifiers.shift) {
    const anchor = [...selected].reverse().find((id) => allIds.includes(id));
    if (anchor === undefined) return [clicked];
    const from = allIds.indexOf(anchor);
    const to = allIds.indexOf(clicked);
    if (to < 0) return [...selected];
    const range = allIds.slice(Math.min(from, to), Math.max(from, to) + 1);
    return [...selected, ...range.filter((id) => !selected.includes(id))];
  }
  if (selected.includes(clicked)) return [];
  if (modifiers.command) return [...selected, clicked];
  return [clicked];
}

// Shift+ArrowDown / Shift+ArrowUp grow or shrink the selection one link
// group at a time. Answers the group to toggle: whose members are all
// removed when any is selected, else appended. `groupOf` gives a cue's group
// in cue order.
export function shiftArrowToggle<C extends RunCue>(
  cues: readonly C[],
  visibility: VisibilityOf,
  selected: readonly string[],
  direction: "down" | "up",
  groupOf: (id: string) => readonly string[],
): string | undefined {
  const order = cueOrderIndex(cues);
  const ordered = inCueOrder(order, selected);
  if (ordered.length === 0) return direction === "down" ? nextVisibleCue(cues, visibility, [])?.id : undefined;
  const lastSelected = [...selected].reverse().find((id) => order.has(id))!;
  const group = inCueOrder(order, [...groupOf(lastSelected)]);
  const first = ordered[0]!;
  const last = ordered.at(-1)!;
  const groupFirst = group[0] ?? lastSelected;
  const groupLast = group.at(-1) ?? lastSelected;
  const below = (id: string) => nextVisibleCue(cues, visibility, [id])?.id;
  const above = (id: string) => previousVisibleCue(cues, visibility, [id])?.id;
  const exactlyGroup = ordered.length === group.length && ordered.every((id) => group.includes(id));
  const startsSpan = groupFirst === first;
  const endsSpan = groupLast === last;

  let target: string | undefined;
  if (exactlyGroup) {
    target = direction === "down" ? below(last) : above(first);
  } else if (direction === "down") {
    if (startsSpan && !endsSpan) return lastSelected;
    target = startsSpan || endsSpan ? below(last) : below(lastSelected);
  } else {
    if (endsSpan) return lastSelected;
    target = startsSpan ? above(first) : above(lastSelected);
  }
  if (target === undefined) return undefined;
  // A cue already selected turns the last group off instead.
  return selected.includes(target) ? lastSelected : target;
}

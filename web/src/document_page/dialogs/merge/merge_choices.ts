// What the merge dialog knows without React: which incoming items conflict
// with the open show, the options each kind offers, the dialog's choices
// from a newly loaded show, and the merge itself through the shared library.
import type { ShowRecord, SharedLibrary } from "../../../replica/shared_library";

export type CategoryMergeOption = "overwrite" | "keep" | "favorExisting" | "favorIncoming" | "addNew";
export type MiscMergeOption = "keepBoth" | "replace";

export interface MergeOptionEntry<O extends string> {
  value: O;
  label: string;
  tooltip: string;
}

const ADD_AS_NEW_TOOLTIP = "Add the incoming item as new, even if one with the same identity already exists.";
const REPLACE_TOOLTIP = "Replace the existing item with the incoming one.";

export const CATEGORY_OPTIONS: MergeOptionEntry<CategoryMergeOption>[] = [
  { value: "keep", label: "Keep All", tooltip: "Keep all from both files. If names conflict, both are kept." },
  { value: "overwrite", label: "Overwrite", tooltip: REPLACE_TOOLTIP },
  { value: "favorExisting", label: "Favor Existing", tooltip: "Keep the existing item. Skip the incoming one if it conflicts." },
  { value: "favorIncoming", label: "Favor Incoming", tooltip: "Use the incoming item. Replace the existing one if it conflicts." },
  { value: "addNew", label: "Add as New", tooltip: ADD_AS_NEW_TOOLTIP },
];
export const NEW_CATEGORY_OPTIONS: MergeOptionEntry<CategoryMergeOption>[] = [
  { value: "addNew", label: "Add as New", tooltip: ADD_AS_NEW_TOOLTIP },
];
export const MISC_OPTIONS: MergeOptionEntry<MiscMergeOption>[] = [
  {
    value: "keepBoth",
    label: "Keep Both",
    tooltip: "Keep both the existing and incoming items. The incoming one is added as new.",
  },
  { value: "replace", label: "Replace", tooltip: REPLACE_TOOLTIP },
];
export const NEW_MISC_OPTIONS: MergeOptionEntry<MiscMergeOption>[] = [
  { value: "keepBoth", label: "Add as New", tooltip: ADD_AS_NEW_TOOLTIP },
];

export interface IncomingCategory {
  id: string;
  fullName: string;
  color?: string;
}
export interface IncomingTimer {
  id: string;
  name: string;
  color?: string;
}
export interface IncomingDestination {
  id: string;
  name: string;
  ipAddress?: string | null;
  port?: number | null;
}

// The incoming show as the core sends it: a current-schema show record.
export interface IncomingShow {
  cues: unknown[];
  cueCategories: IncomingCategory[];
  settings: { timers: IncomingTimer[]; networkDestinations: IncomingDestination[]; [key: string]: unknown };
  [key: string]: unknown;
}

const same = (a: unknown, b: unknown) => (a ?? null) === (b ?? null);

export const categoryExists = (current: readonly IncomingCategory[], item: IncomingCategory) =>
  current.some((category) => category.fullName === item.fullName);
export const timerExists = (current: readonly IncomingTimer[], item: IncomingTimer) =>
  current.some((timer) => timer.name === item.name);
export const destinationExists = (current: readonly IncomingDestination[], item: IncomingDestination) =>
  current.some((destination) => same(destination.ipAddress, item.ipAddress) && same(destination.port, item.port));

// A destination's swatch colour, derived from its name.
export function destinationColor(name: string): string {
  let h = 0;
  for (let i = 0; i < name.length; i++) h = name.charCodeAt(i) + ((h | 0) << 5) - h;
  return `hsl(${Math.abs(h) % 360}, 65%, 55%)`;
}

export const UNKNOWN_COLOR = "#9e9e9e";

export interface MergeState {
  incoming: IncomingShow;
  categoryIds: string[];
  categoryOptions: Record<string, CategoryMergeOption>;
  timerIds: string[];
  timerOptions: Record<string, MiscMergeOption>;
  destinationIds: string[];
  destinationOptions: Record<string, MiscMergeOption>;
  warningIgnores: boolean;
  displaySettings: boolean;
}

// A newly loaded show: categories favour the incoming cues and none is
// chosen; every timer and destination is chosen and replaces its namesake.
export function initialMergeState(incoming: IncomingShow): MergeState {
  const timers = incoming.settings.timers;
  const destinations = incoming.settings.networkDestinations;
  return {
    incoming,
    categoryIds: [],
    categoryOptions: Object.fromEntries(incoming.cueCategories.map((category) => [category.id, "favorIncoming"])),
    timerIds: timers.map((timer) => timer.id),
    timerOptions: Object.fromEntries(timers.map((timer) => [timer.id, "replace"])),
    destinationIds: destinations.map((destination) => destination.id),
    destinationOptions: Object.fromEntries(destinations.map((destination) => [destination.id, "replace"])),
    warningIgnores: false,
    displaySettings: false,
  };
}

export function canMerge(state: MergeState | undefined): boolean {
  if (!state) return false;
  return (
    state.categoryIds.length + state.timerIds.length + state.destinationIds.length > 0 ||
    state.warningIgnores ||
    state.displaySettings
  );
}

// The merged show, computed by the shared library; throws its text.
export function mergeShows(shared: SharedLibrary, current: ShowRecord, state: MergeState): ShowRecord {
  return shared.applyMerge(current, state.incoming, {
    categoryIds: state.categoryIds,
    categoryOptions: Object.entries(state.categoryOptions),
    timerIds: state.timerIds,
    timerOptions: Object.entries(state.timerOptions),
    destinationIds: state.destinationIds,
    destinationOptions: Object.entries(state.destinationOptions),
    warningIgnores: state.warningIgnores,
    displaySettings: state.displaySettings,
  });
}

// The first dropped file's path when it is a show file.
export function droppedShowPath(uriList: string): string | undefined {
  const first = uriList.split(/\r?\n/).find((line) => line.trim() !== "" && !line.startsWith("#"));
  if (!first?.startsWith("file://")) return undefined;
  let path: string;
  try {
    path = decodeURIComponent(new URL(first.trim()).pathname);
  } catch {
    return undefined;
  }
  const base = path.slice(path.lastIndexOf("/") + 1);
  return base.toLowerCase().endsWith(".shw") ? path : undefined;
}

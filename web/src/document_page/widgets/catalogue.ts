// The widget kinds: each kind's label, whether the user may resize it and its
// minimum size (which is also a new widget's size), the Add Widget menu, and
// the keys the widgets window hands to the script window.
import type { PlainWidgetKind } from "../../common/file_struct";
import { DEFAULT_TIMER_ID } from "../../replica/constants";
import { isObject } from "../../replica/json";

export type LayoutTarget = "performance" | "widgetsWindow";

// The file's plain kinds, the two kinds that carry settings, and a kind this
// version does not know.
export type WidgetKind = PlainWidgetKind | "stopwatch" | "oscLog" | "unknown";

export interface CatalogueEntry {
  label: string;
  resizeable: boolean;
  minimumSize: { width: number; height: number };
}

const entry = (label: string, resizeable: boolean, width: number, height: number): CatalogueEntry => ({
  label,
  resizeable,
  minimumSize: { width, height },
});

const CATALOGUE: Record<Exclude<WidgetKind, "oscLog">, CatalogueEntry> = {
  goButton: entry("Go Button", true, 150, 60),
  backButton: entry("Back Button", true, 150, 60),
  goButtonPair: entry("Go Button Pair", true, 150, 120),
  digitalClock: entry("Digital Clock", false, 115, 60),
  nextPageButton: entry("Next Page", true, 150, 60),
  previousPageButton: entry("Previous Page", true, 150, 60),
  pageButtonPair: entry("Page Navigation", true, 160, 120),
  lastCompleteCue: entry("Last Complete Cue", true, 120, 80),
  lastCompleteCuesList: entry("Last Complete Cues List", true, 120, 80),
  nextUpcomingCue: entry("Next Upcoming Cue", true, 120, 80),
  nextUpcomingCuesList: entry("Next Upcoming Cues List", true, 120, 80),
  flaggedCuesList: entry("Flagged Cues List", true, 260, 200),
  collaborationUsers: entry("Collaboration Users", true, 220, 160),
  timerList: entry("Timer List", true, 260, 300),
  stopwatch: entry("Stopwatch", false, 220, 100),
  unknown: entry("Unknown Widget", false, 150, 60),
};

const PLAIN_KINDS = new Set<string>(Object.keys(CATALOGUE).filter((kind) => kind !== "stopwatch" && kind !== "unknown"));

// A stored widget type's kind: a plain tag, or the one key of a kind with content.
export function widgetKind(widgetType: unknown): WidgetKind {
  if (typeof widgetType === "string") return PLAIN_KINDS.has(widgetType) ? (widgetType as WidgetKind) : "unknown";
  if (isObject(widgetType)) {
    const keys = Object.keys(widgetType);
    if (keys.length === 1 && (keys[0] === "stopwatch" || keys[0] === "oscLog") && isObject(widgetType[keys[0]])) return keys[0];
  }
  return "unknown";
}

export function oscLogMode(widgetType: unknown): "incoming" | "outgoing" {
  const body = isObject(widgetType) && isObject(widgetType.oscLog) ? widgetType.oscLog : undefined;
  return body?.mode === "outgoing" ? "outgoing" : "incoming";
}

export function stopwatchTimerId(widgetType: unknown): string {
  const body = isObject(widgetType) && isObject(widgetType.stopwatch) ? widgetType.stopwatch : undefined;
  return typeof body?.timerId === "string" ? body.timerId : DEFAULT_TIMER_ID;
}

export function catalogueEntry(widgetType: unknown): CatalogueEntry {
  const kind = widgetKind(widgetType);
  if (kind === "oscLog") {
    return entry(oscLogMode(widgetType) === "outgoing" ? "Outgoing OSC Log" : "OSC Log", true, 400, 300);
  }
  return CATALOGUE[kind];
}

export type MenuEntry = { group: string; types: unknown[] } | { type: unknown };

export const ADD_WIDGET_MENU: readonly MenuEntry[] = [
  { group: "Go Buttons", types: ["backButton", "goButton", "goButtonPair"] },
  { group: "Page Buttons", types: ["nextPageButton", "previousPageButton", "pageButtonPair"] },
  { group: "Last Complete", types: ["lastCompleteCue", "lastCompleteCuesList"] },
  { group: "Next Upcoming", types: ["nextUpcomingCue", "nextUpcomingCuesList"] },
  { type: { stopwatch: { timerId: DEFAULT_TIMER_ID } } },
  { type: "timerList" },
  { type: "digitalClock" },
  { type: "flaggedCuesList" },
  { type: { oscLog: { mode: "incoming" } } },
];

// Keys the widgets window hands to the script window in performance mode.
export const FORWARDED_KEYS: ReadonlySet<string> = new Set([
  " ",
  "ArrowDown",
  "ArrowUp",
  "ArrowRight",
  "ArrowLeft",
  "Escape",
  "f",
  "F",
  "c",
  "C",
  "x",
  "X",
  "g",
  "G",
]);

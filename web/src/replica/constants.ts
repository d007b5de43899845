// Fixed ids, origins and limits of the page's replica.

export const DEFAULT_USER_KEY = "__default__";
export const DEFAULT_TIMER_ID = "00000000-0000-4000-8000-000000000001";
export const DEFAULT_DESTINATION_ID = "00000000-0000-4000-8000-000000000002";
export const DEFAULT_GO_PAIR_WIDGET_ID = "00000000-0000-4000-8000-000000000201";
export const DEFAULT_STOPWATCH_WIDGET_ID = "00000000-0000-4000-8000-000000000202";

// Commit origins: the undo histories skip commits by these prefixes.
export const Origin = {
  initialLoad: (kind: string) => `initial-load:${kind}`,
  resync: (kind: string) => `resync:${kind}`,
  excludeUndo: "exclude-undo:",
  excludePerformanceUndo: "exclude-performance-undo:",
  sessionState: "exclude-performance-undo:session-state",
  performanceExecute: "performance-execute",
  ensureActiveUser: "exclude-undo:userSettings:ensureActive",
  setting: (key: string) => `exclude-undo:settings:${key}`,
  userSettings: (name: string) => `exclude-undo:userSettings:${name}`,
  timer: (name: string) => `exclude-undo:timer:${name}`,
  networkDestination: (name: string) => `exclude-undo:networkDestination:${name}`,
  warning: (name: string) => `exclude-undo:warning:${name}`,
  sanitizeGeometry: "exclude-undo:cueGeometry:sanitize",
  referentialIntegrity: "exclude-undo:referentialIntegrity",
} as const;

export const HISTORY_MAX_STEPS = 100;
export const SHOW_MERGE_INTERVAL_MS = 1000;

// Screen pixels per page unit at zoom 1, and the viewer's padding around pages.
export const PAGE_TO_SCREEN = 1123 / 842;
export const PAGE_PADDING_PX = 9;
export const DEFAULT_CUE_HEIGHT = 50;

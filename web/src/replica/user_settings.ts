// Per-user settings: the defaults of a new entry, and the normalisation that
// makes sure the active user has an entry in every show read and write.
import {
  DEFAULT_GO_PAIR_WIDGET_ID,
  DEFAULT_STOPWATCH_WIDGET_ID,
  DEFAULT_TIMER_ID,
  DEFAULT_USER_KEY,
} from "./constants";
import { deepClone, isObject } from "./json";
import type { CsvExportSettings, PdfExportSettings, UserSettings, ViewSettings, WidgetInstance } from "./types";

export function defaultViewSettings(): ViewSettings {
  return {
    currentWindow: "pdf",
    zoomLevel: 1,
    tableViewOptions: { zoomLevel: 1, columnWidths: {} },
    documentWindowStates: {},
    cueCategoryVisibility: {},
    showViewMode: "editMode",
  };
}

// The page's own copy of the default performance layout.
export function pageDefaultWidgets(): WidgetInstance[] {
  return [
    {
      id: DEFAULT_GO_PAIR_WIDGET_ID,
      widgetType: "goButtonPair",
      position: { x: 330, y: 280, horizontalAnchor: "right", verticalAnchor: "bottom" },
      size: { width: 300, height: 200 },
    },
    {
      id: DEFAULT_STOPWATCH_WIDGET_ID,
      widgetType: { stopwatch: { timerId: DEFAULT_TIMER_ID } },
      position: { x: 250, y: 50, horizontalAnchor: "right", verticalAnchor: "top" },
      size: { width: 0, height: 0 },
    },
  ];
}

export interface UserSettingsDefaults {
  widgets: () => WidgetInstance[];
  pdfExport: () => PdfExportSettings;
  csvExport: () => CsvExportSettings;
}

export function defaultUserSettings(defaults: UserSettingsDefaults): UserSettings {
  return {
    viewSettings: defaultViewSettings(),
    performanceLayout: { widgets: defaults.widgets() },
    widgetsWindowLayout: { widgets: [] },
    pdfExportSettings: defaults.pdfExport(),
    csvExportSettings: defaults.csvExport(),
    disableHorizontalSnapping: false,
    disableVerticalSnapping: false,
    performanceCueFollowMode: "alwaysFollow",
    performanceCueJumpPosition: 0,
    activeSettingsSection: null,
  };
}

// What the normalisation works on: the parts of a show state it touches.
export interface UserSettingsHolder {
  root?: unknown;
  userSettingsByUsername?: unknown;
  settings?: unknown;
}

export function activeUserKey(username: string | null, show: UserSettingsHolder): string {
  if (username) return username;
  const root = show.root;
  const fallback = isObject(root) ? root.defaultUsername : undefined;
  return typeof fallback === "string" && fallback !== "" ? fallback : DEFAULT_USER_KEY;
}

// The entry a new user starts from: the default user's, else "__default__", else the first.
export function templateUserSettings(
  entries: Record<string, unknown>,
  defaultUsername: unknown,
): Record<string, unknown> | undefined {
  const candidates = [typeof defaultUsername === "string" ? defaultUsername : undefined, DEFAULT_USER_KEY];
  for (const key of candidates) if (key !== undefined && isObject(entries[key])) return entries[key];
  const first = Object.values(entries).find(isObject);
  return first;
}

// A deep copy of `source` with missing members (and missing view settings) from the defaults.
export function completeUserSettings(source: unknown, defaults: UserSettings): UserSettings {
  const copy = isObject(source) ? deepClone(source) : {};
  const completed: Record<string, unknown> = { ...deepClone(defaults), ...copy };
  const view = isObject(copy.viewSettings) ? copy.viewSettings : {};
  completed.viewSettings = { ...deepClone(defaults.viewSettings), ...view };
  return completed as UserSettings;
}

// Makes sure of the containers every reader relies on and of the active
// user's entry; writes into `show` and answers the active key.
export function normalizeUserSettings(
  show: UserSettingsHolder,
  username: string | null,
  defaults: () => UserSettings,
): string {
  if (!isObject(show.root)) show.root = {};
  const root = show.root as Record<string, unknown>;
  if (root.defaultUsername === undefined) root.defaultUsername = null;
  if (!isObject(show.userSettingsByUsername)) show.userSettingsByUsername = {};
  if (!isObject(show.settings)) show.settings = {};
  const settings = show.settings as Record<string, unknown>;
  if (!Array.isArray(settings.disabledWarningTypes)) settings.disabledWarningTypes = [];

  const entries = show.userSettingsByUsername as Record<string, unknown>;
  const key = activeUserKey(username, show);
  if (!isObject(entries[key])) {
    const template = templateUserSettings(entries, root.defaultUsername);
    const base = defaults();
    entries[key] = completeUserSettings(template ?? base, base);
  }
  const entry = entries[key] as Record<string, unknown>;
  if (!isObject(entry.viewSettings)) entry.viewSettings = defaultViewSettings();
  return key;
}

function viewModeOf(entry: unknown): string | undefined {
  if (!isObject(entry)) return undefined;
  const view = entry.viewSettings;
  if (isObject(view) && typeof view.showViewMode === "string") return view.showViewMode;
  return typeof entry.showViewMode === "string" ? entry.showViewMode : undefined;
}

// The current user's view mode, else the default user's, else "__default__"'s, else "editMode".
export function lookupViewMode(show: UserSettingsHolder, username: string | null): string {
  const entries = isObject(show.userSettingsByUsername) ? show.userSettingsByUsername : {};
  const root = isObject(show.root) ? show.root : {};
  // Without a user name the page acts as the show's default user (see activeUserKey).
  const keys = [activeUserKey(username, show), root.defaultUsername, DEFAULT_USER_KEY];
  for (const key of keys) {
    if (typeof key !== "string") continue;
    const mode = viewModeOf(entries[key]);
    if (mode !== undefined) return mode;
  }
  return "editMode";
}

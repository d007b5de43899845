// Actions on the active user's settings entry (never recorded for undo).
import { DEFAULT_USER_KEY } from "../constants";
import { normalizeCsvExportSettings, orderCsvColumns, PERFORMANCE_FOLLOW_MODES } from "../export_settings";
import { newUniqueId } from "../ids";
import { deepClone, isFiniteNumber, isObject } from "../json";
import type {
  CsvColumn,
  CsvExportSettings,
  PdfExportSettings,
  ShowState,
  UserSettings,
  WidgetInstance,
  WidgetLayout,
  WindowState,
} from "../types";
import { completeUserSettings, templateUserSettings } from "../user_settings";
import { activeUser, type ActionEnv } from "./env";

type Draft = ShowState;

export function claimDefaultUser(draft: Draft, env: ActionEnv, name: string): void {
  const username = name.trim();
  if (username === "") return;
  const entries = draft.userSettingsByUsername;
  const defaults = env.defaultUserSettings();
  if (typeof draft.root.defaultUsername === "string" && draft.root.defaultUsername !== "") {
    if (!isObject(entries[username])) {
      entries[username] = completeUserSettings(templateUserSettings(entries, draft.root.defaultUsername) ?? defaults, defaults);
    }
    return;
  }
  const source = entries[username] ?? entries[DEFAULT_USER_KEY] ?? Object.values(entries).find(isObject) ?? defaults;
  entries[username] = completeUserSettings(source, defaults);
  draft.root.defaultUsername = username;
  delete entries[DEFAULT_USER_KEY];
}

export function loadUserSettings(draft: Draft, env: ActionEnv, members: Partial<UserSettings>): void {
  Object.assign(activeUser(draft, env), deepClone(members));
}

function view(draft: Draft, env: ActionEnv): UserSettings["viewSettings"] {
  return activeUser(draft, env).viewSettings;
}

export const setCurrentWindow = (draft: Draft, env: ActionEnv, window: string) =>
  void (view(draft, env).currentWindow = window);
export const setShowViewMode = (draft: Draft, env: ActionEnv, mode: string) =>
  void (view(draft, env).showViewMode = mode);
export const setPdfZoomLevel = (draft: Draft, env: ActionEnv, zoom: number) => void (view(draft, env).zoomLevel = zoom);

function tableOptions(draft: Draft, env: ActionEnv): UserSettings["viewSettings"]["tableViewOptions"] {
  const settings = view(draft, env);
  if (!isObject(settings.tableViewOptions)) settings.tableViewOptions = { zoomLevel: 1, columnWidths: {} };
  return settings.tableViewOptions;
}

export const setTableViewZoomLevel = (draft: Draft, env: ActionEnv, zoom: number) =>
  void (tableOptions(draft, env).zoomLevel = zoom);
export const setTableViewColumnWidths = (draft: Draft, env: ActionEnv, widths: Record<string, number>) =>
  void (tableOptions(draft, env).columnWidths = { ...widths });
export const setHorizontalSnappingDisabled = (draft: Draft, env: ActionEnv, disabled: boolean) =>
  void (activeUser(draft, env).disableHorizontalSnapping = disabled);
export const setVerticalSnappingDisabled = (draft: Draft, env: ActionEnv, disabled: boolean) =>
  void (activeUser(draft, env).disableVerticalSnapping = disabled);

export function setPerformanceCueFollowMode(draft: Draft, env: ActionEnv, mode: string): void {
  if ((PERFORMANCE_FOLLOW_MODES as readonly string[]).includes(mode)) activeUser(draft, env).performanceCueFollowMode = mode;
}

export function setPerformanceCueJumpPosition(draft: Draft, env: ActionEnv, position: unknown): void {
  activeUser(draft, env).performanceCueJumpPosition = isFiniteNumber(position) ? Math.min(Math.max(position, 0), 1) : 0;
}

export const setActiveSettingsSection = (draft: Draft, env: ActionEnv, section: unknown) =>
  void (activeUser(draft, env).activeSettingsSection = typeof section === "string" ? section : null);

export function setDocumentWindowState(draft: Draft, env: ActionEnv, kind: string, state: WindowState): void {
  const settings = view(draft, env);
  if (!isObject(settings.documentWindowStates)) settings.documentWindowStates = {};
  settings.documentWindowStates[kind] = { ...state };
}

// ---- widgets ----

export type LayoutName = "performance" | "widgetsWindow";

function layoutOf(draft: Draft, env: ActionEnv, name: string | undefined): WidgetLayout {
  const user = activeUser(draft, env);
  const key = name === "widgetsWindow" ? "widgetsWindowLayout" : "performanceLayout";
  if (!isObject(user[key])) user[key] = { widgets: [] };
  const layout = user[key];
  if (!Array.isArray(layout.widgets)) layout.widgets = [];
  return layout;
}

function editWidget(draft: Draft, env: ActionEnv, id: string, layout: string | undefined, edit: (w: WidgetInstance) => void) {
  const widget = layoutOf(draft, env, layout).widgets.find((item) => isObject(item) && item.id === id);
  if (widget) edit(widget);
}

export function addWidget(
  draft: Draft,
  env: ActionEnv,
  widgetType: unknown,
  id: string | undefined,
  position: WidgetInstance["position"],
  size: WidgetInstance["size"],
  layout?: string,
): string {
  const widgets = layoutOf(draft, env, layout).widgets;
  const widgetId = id !== undefined && !widgets.some((widget) => widget.id === id) ? id : newUniqueId(widgets, env.newId);
  widgets.push({ id: widgetId, widgetType, position: { ...position }, size: { ...size } });
  return widgetId;
}

export function deleteWidget(draft: Draft, env: ActionEnv, id: string, layout?: string): void {
  const target = layoutOf(draft, env, layout);
  target.widgets = target.widgets.filter((widget) => widget.id !== id);
}

export const setWidgetPosition = (draft: Draft, env: ActionEnv, id: string, position: WidgetInstance["position"], layout?: string) =>
  editWidget(draft, env, id, layout, (widget) => (widget.position = { ...position }));
export const setWidgetSize = (draft: Draft, env: ActionEnv, id: string, size: WidgetInstance["size"], layout?: string) =>
  editWidget(draft, env, id, layout, (widget) => (widget.size = { ...size }));
export const setWidgetType = (draft: Draft, env: ActionEnv, id: string, widgetType: unknown, layout?: string) =>
  editWidget(draft, env, id, layout, (widget) => (widget.widgetType = widgetType));

export function resetWidgets(draft: Draft, env: ActionEnv): void {
  layoutOf(draft, env, "performance").widgets = env.shared.defaultWidgets();
}

export function bringWidgetToFront(draft: Draft, env: ActionEnv, id: string, layout?: string): void {
  const widgets = layoutOf(draft, env, layout).widgets;
  const index = widgets.findIndex((widget) => widget.id === id);
  if (index < 0 || index === widgets.length - 1) return;
  widgets.push(...widgets.splice(index, 1));
}

// ---- exports ----

function pdfSettings(draft: Draft, env: ActionEnv): PdfExportSettings {
  const user = activeUser(draft, env);
  user.pdfExportSettings = { ...env.pdfExportDefaults(), ...(isObject(user.pdfExportSettings) ? user.pdfExportSettings : {}) };
  return user.pdfExportSettings;
}

export const setPdfExportSettings = (draft: Draft, env: ActionEnv, settings: Partial<PdfExportSettings>) =>
  void Object.assign(pdfSettings(draft, env), settings);
export const setPrintWithCues = (draft: Draft, env: ActionEnv, value: PdfExportSettings["printWithCues"]) => void (pdfSettings(draft, env).printWithCues = value);
export const setPdfExportIncludeOnlyVisibleCues = (draft: Draft, env: ActionEnv, value: boolean) =>
  void (pdfSettings(draft, env).includeOnlyVisibleCues = value);
export const setPdfExportGenerateTitlePage = (draft: Draft, env: ActionEnv, value: boolean) =>
  void (pdfSettings(draft, env).generateTitlePage = value);

// Normalises the stored CSV settings, lets `edit` change them, and stores the result.
function editCsv(draft: Draft, env: ActionEnv, edit: (csv: CsvExportSettings) => void): void {
  const user = activeUser(draft, env);
  const csv = normalizeCsvExportSettings(user.csvExportSettings, env.csvExportDefaults());
  edit(csv);
  user.csvExportSettings = csv;
}

export const setCsvExportSettings = (draft: Draft, env: ActionEnv, settings: unknown) =>
  void (activeUser(draft, env).csvExportSettings = normalizeCsvExportSettings(settings, env.csvExportDefaults()));
export const setCsvExportVisibilityOption = (draft: Draft, env: ActionEnv, option: string) =>
  editCsv(draft, env, (csv) => {
    csv[csv.format].visibilityOption = option === "onlyVisibleCues" ? "onlyVisibleCues" : "allCues";
  });
export const setCsvExportFormat = (draft: Draft, env: ActionEnv, format: string) =>
  editCsv(draft, env, (csv) => void (csv.format = format === "etcEos" ? "etcEos" : "standardTable"));
export const setCsvExportCueListNumber = (draft: Draft, env: ActionEnv, number: string) =>
  editCsv(draft, env, (csv) => void (csv.etcEos.cueListNumber = number));
export const setCsvExportSelectedColumns = (draft: Draft, env: ActionEnv, columns: readonly string[]) =>
  editCsv(draft, env, (csv) => void (csv.standardTable.selectedColumns = orderCsvColumns(columns)));
export const toggleCsvExportColumn = (draft: Draft, env: ActionEnv, column: CsvColumn) =>
  editCsv(draft, env, (csv) => {
    const current = csv.standardTable.selectedColumns;
    const next = current.includes(column) ? current.filter((c) => c !== column) : [...current, column];
    csv.standardTable.selectedColumns = orderCsvColumns(next);
  });

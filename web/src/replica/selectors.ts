// Readers of the show for views. Each takes the show (and the active user's
// key where it reads per-user settings); derived lists are computed once per
// show state so that hooks comparing results see the same values.
import { linkedCueId, pageDestination } from "./destinations";
import { csvExportDefaults, normalizeCsvExportSettings, pdfExportDefaults } from "./export_settings";
import { isFiniteNumber, isObject } from "./json";
import type { CategoryView } from "./links";
import type { Cue, CueCategory, CsvExportSettings, PdfExportSettings, ShowState, UserSettings, WindowState } from "./types";

export type CategoryWithVisibility = CueCategory & CategoryView & { visibility: string };

function memoByShow<T>(compute: (show: ShowState, userKey: string) => T) {
  const cache = new WeakMap<ShowState, Map<string, T>>();
  return (show: ShowState, userKey = ""): T => {
    let byUser = cache.get(show);
    if (!byUser) cache.set(show, (byUser = new Map()));
    if (!byUser.has(userKey)) byUser.set(userKey, compute(show, userKey));
    return byUser.get(userKey)!;
  };
}

export const selectCues = (show: ShowState): Cue[] => show.cues;
export const selectSettings = (show: ShowState) => show.settings;
export const selectCueById = (show: ShowState, id: string): Cue | undefined => show.cues.find((cue) => cue.id === id);
export const selectCategoryById = (show: ShowState, id: string): CueCategory | undefined =>
  show.cueCategories.find((category) => category.id === id);

export const selectCueIds = memoByShow((show) => show.cues.map((cue) => cue.id));

export const selectCueIdsWithPages = memoByShow((show) =>
  show.cues.map((cue) => ({ id: cue.id, page: isObject(cue.cuePosition) ? cue.cuePosition.page : undefined })),
);

export const selectCueIdsWithDestination = memoByShow((show) =>
  show.cues
    .filter((cue) => pageDestination(cue.cueDestination) !== undefined || linkedCueId(cue.cueDestination) !== undefined)
    .map((cue) => cue.id),
);

export function selectUserSettings(show: ShowState, userKey: string): UserSettings | undefined {
  const entry = show.userSettingsByUsername[userKey];
  return isObject(entry) ? entry : undefined;
}

const NO_VISIBILITY: Record<string, string> = {};
const categoryViews = new WeakMap<readonly CueCategory[], WeakMap<object, CategoryWithVisibility[]>>();

// The show's categories with the active user's visibility; visible unless
// "hidden". Kept by identity while the categories and that user's visibility
// are unchanged (edits elsewhere in the show leave both as they were), so that
// what depends on them is not worked out again on every change of the show.
export function categoriesWithVisibility(show: ShowState, userKey = ""): CategoryWithVisibility[] {
  const visibility = selectUserSettings(show, userKey)?.viewSettings?.cueCategoryVisibility ?? NO_VISIBILITY;
  let byVisibility = categoryViews.get(show.cueCategories);
  if (!byVisibility) categoryViews.set(show.cueCategories, (byVisibility = new WeakMap()));
  let made = byVisibility.get(visibility);
  if (!made) {
    made = show.cueCategories.map((category) => {
      const value = typeof visibility[category.id] === "string" ? visibility[category.id]! : "visible";
      return { ...category, visibility: value, visible: value !== "hidden" };
    });
    byVisibility.set(visibility, made);
  }
  return made;
}

const view = (show: ShowState, userKey: string) => selectUserSettings(show, userKey)?.viewSettings;

export const selectCurrentWindow = (show: ShowState, userKey: string) => view(show, userKey)?.currentWindow ?? "pdf";
export const selectZoomLevel = (show: ShowState, userKey: string) => {
  const zoom = view(show, userKey)?.zoomLevel;
  return isFiniteNumber(zoom) ? zoom : 1;
};
export const selectTableViewOptions = (show: ShowState, userKey: string) =>
  view(show, userKey)?.tableViewOptions ?? { zoomLevel: 1, columnWidths: {} };
export const selectTableViewZoomLevel = (show: ShowState, userKey: string) =>
  selectTableViewOptions(show, userKey).zoomLevel ?? 1;
export const selectPerformanceLayout = (show: ShowState, userKey: string) =>
  selectUserSettings(show, userKey)?.performanceLayout ?? { widgets: [] };
export const selectWidgetsWindowLayout = (show: ShowState, userKey: string) =>
  selectUserSettings(show, userKey)?.widgetsWindowLayout ?? { widgets: [] };
export const selectDocumentWindowStates = (show: ShowState, userKey: string) =>
  view(show, userKey)?.documentWindowStates ?? {};
export const selectDocumentWindowState = (show: ShowState, userKey: string, kind: string): WindowState | null =>
  selectDocumentWindowStates(show, userKey)[kind] ?? null;
export const selectShowViewMode = (show: ShowState, userKey: string) => view(show, userKey)?.showViewMode ?? "editMode";

export const selectPdfExportSettings = (show: ShowState, userKey: string): PdfExportSettings => ({
  ...pdfExportDefaults(null),
  ...(selectUserSettings(show, userKey)?.pdfExportSettings ?? {}),
});

export const selectCsvExportSettings = memoByShow(
  (show, userKey): CsvExportSettings =>
    normalizeCsvExportSettings(selectUserSettings(show, userKey)?.csvExportSettings, csvExportDefaults(null)),
);
export const selectCsvExportColumns = (show: ShowState, userKey: string) =>
  selectCsvExportSettings(show, userKey).standardTable.selectedColumns;
export const selectCsvExportFormat = (show: ShowState, userKey: string) => selectCsvExportSettings(show, userKey).format;
export const selectCsvExportVisibilityOption = (show: ShowState, userKey: string) => {
  const csv = selectCsvExportSettings(show, userKey);
  return csv[csv.format].visibilityOption;
};
export const selectCsvExportCueListNumber = (show: ShowState, userKey: string) =>
  selectCsvExportSettings(show, userKey).etcEos.cueListNumber;

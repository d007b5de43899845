// What the CSV export dialog computes from the show: the categories the user
// sees, the cues that would be written, and whether exporting is possible.
import type { CsvWriterOptions } from "../../common/csv_export";
import { selectUserSettings } from "../../replica/selectors";
import type { CsvColumn, CsvExportSettings, ShowState } from "../../replica/types";
import { CUE_LIST_NUMBER_MESSAGE, eosCueNumberProblem, isValidCueListNumber } from "./eos_cue_numbers";

// The header of each column, as the table's first line and the dialog's check boxes name it.
export const CSV_COLUMN_HEADERS: Record<CsvColumn, string> = {
  cueNumber: "Cue Number",
  category: "Category",
  notes: "Notes",
  description: "Description",
  pageNumber: "Page Number",
};

// Categories with a visibility entry that is not "hidden" ("visible" or "skipped").
export function visibleCategoryIds(show: ShowState, userKey: string): string[] {
  const visibility = selectUserSettings(show, userKey)?.viewSettings?.cueCategoryVisibility ?? {};
  return Object.entries(visibility)
    .filter(([, value]) => value !== "hidden")
    .map(([id]) => id);
}

export function writerOptions(settings: CsvExportSettings): CsvWriterOptions {
  return {
    format: settings.format,
    cueListNumber: settings.etcEos.cueListNumber,
    selectedColumns: settings.standardTable.selectedColumns,
    visibilityOption: settings[settings.format].visibilityOption,
  };
}

export function cuesWritten(show: ShowState, userKey: string, settings: CsvExportSettings) {
  if (settings[settings.format].visibilityOption === "allCues") return show.cues;
  const visible = new Set(visibleCategoryIds(show, userKey));
  return show.cues.filter((cue) => visible.has(cue.cueCategory));
}

// The message under the Eos panel, or null when the export may run.
export function eosProblem(show: ShowState, userKey: string, settings: CsvExportSettings): string | null {
  if (!isValidCueListNumber(settings.etcEos.cueListNumber)) return CUE_LIST_NUMBER_MESSAGE;
  return eosCueNumberProblem(cuesWritten(show, userKey, settings).map((cue) => cue.cueNumber));
}

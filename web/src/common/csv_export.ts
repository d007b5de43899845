// The options of the CSV export (columns, formats, which cues) as the shared
// library names and reads them.
import { callBinding, commonModule, type CommonModule, type Result } from "./module";
import type { CsvColumn, CsvExportSettings, CsvVisbilityOption } from "./file_struct";


export type CsvExportFormat = "standardTable" | "etcEos";

export interface CsvExportOptions {
  columns: CsvColumn[];
  formats: CsvExportFormat[];
  visibilityOptions: CsvVisbilityOption[];
}

// Every value of each option, in declaration order (the first is the default).
export function csvExportOptions(module: CommonModule = commonModule()): CsvExportOptions {
  const answer = callBinding<CsvExportOptions>(module.get_csv_export_options());
  if (!answer.ok) throw answer.error;
  return answer.value;
}

// The columns of a list that name one, in order and with repeats; anything
// that is not a list gives none.
export function parseCsvColumns(value: unknown, module: CommonModule = commonModule()): CsvColumn[] {
  const answer = callBinding<CsvColumn[]>(module.parse_csv_columns(JSON.stringify(value ?? null)));
  if (!answer.ok) throw answer.error;
  return answer.value;
}

// Stored CSV export settings of the current or the older single-table form,
// in the current form; the reader's message when they do not read.
export function readCsvExportSettings(value: unknown, module: CommonModule = commonModule()): Result<CsvExportSettings> {
  return callBinding<CsvExportSettings>(module.read_csv_export_settings(JSON.stringify(value ?? null)));
}

// What the writer is told: the format, the Eos cue list, the table's columns
// and which cues go in.
export interface CsvWriterOptions {
  format: CsvExportFormat;
  cueListNumber: string;
  selectedColumns: CsvColumn[];
  visibilityOption: CsvVisbilityOption;
}

// The CSV text of the cues (show records, in cue order); throws the writer's
// message when an argument does not read.
export function cuesToCsvString(
  cues: unknown[],
  categories: unknown[],
  visibleCategoryIds: string[],
  options: CsvWriterOptions,
  module: CommonModule = commonModule(),
): string {
  const answer = callBinding<string>(
    module.cues_to_csv_string(
      JSON.stringify(cues),
      JSON.stringify(categories),
      JSON.stringify(visibleCategoryIds),
      JSON.stringify(options),
    ),
  );
  if (!answer.ok) throw answer.error;
  return answer.value;
}

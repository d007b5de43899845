// PDF and CSV export settings: their defaults (the shared library's when they
// have the right shape, else the page's own) and the normalisation of every
// stored CSV settings form, current or older.
import { isObject } from "./json";
import type { CsvColumn, CsvExportSettings, CsvFormat, CsvVisibility, PdfExportSettings } from "./types";

export const CSV_COLUMNS: readonly CsvColumn[] = ["cueNumber", "category", "notes", "description", "pageNumber"];
export const PRINT_WITH_CUES = [
  "seperatePageOdd",
  "pageLabelsOnly",
  "seperatePageEven",
  "none",
  "landscapePages",
] as const;
export const PERFORMANCE_FOLLOW_MODES = ["manualScrolling", "jumpWhenOffScreen", "pageByPage", "alwaysFollow"] as const;

export const PAGE_PDF_EXPORT_DEFAULTS: PdfExportSettings = {
  printWithCues: "landscapePages",
  includeOnlyVisibleCues: true,
  generateTitlePage: true,
};

export const PAGE_CSV_EXPORT_DEFAULTS: CsvExportSettings = {
  format: "standardTable",
  standardTable: { selectedColumns: [...CSV_COLUMNS], visibilityOption: "allCues" },
  etcEos: { cueListNumber: "1", visibilityOption: "allCues" },
};

const isVisibility = (value: unknown): value is CsvVisibility => value === "allCues" || value === "onlyVisibleCues";

export function isPdfExportSettings(value: unknown): value is PdfExportSettings {
  return (
    isObject(value) &&
    (PRINT_WITH_CUES as readonly unknown[]).includes(value.printWithCues) &&
    typeof value.includeOnlyVisibleCues === "boolean" &&
    typeof value.generateTitlePage === "boolean"
  );
}

function isCsvExportSettings(value: unknown): value is CsvExportSettings {
  if (!isObject(value) || (value.format !== "standardTable" && value.format !== "etcEos")) return false;
  const table = value.standardTable;
  const eos = value.etcEos;
  return (
    isObject(table) &&
    Array.isArray(table.selectedColumns) &&
    isVisibility(table.visibilityOption) &&
    isObject(eos) &&
    typeof eos.cueListNumber === "string" &&
    isVisibility(eos.visibilityOption)
  );
}

export function pdfExportDefaults(fromLibrary: unknown): PdfExportSettings {
  const chosen = isPdfExportSettings(fromLibrary) ? fromLibrary : PAGE_PDF_EXPORT_DEFAULTS;
  return { ...chosen };
}

export function csvExportDefaults(fromLibrary: unknown): CsvExportSettings {
  const chosen = isCsvExportSettings(fromLibrary) ? fromLibrary : PAGE_CSV_EXPORT_DEFAULTS;
  return {
    format: chosen.format,
    standardTable: {
      selectedColumns: orderCsvColumns(chosen.standardTable.selectedColumns),
      visibilityOption: chosen.standardTable.visibilityOption,
    },
    etcEos: { ...chosen.etcEos },
  };
}

// Known columns in the fixed order; an empty or missing list means all five.
// A list keeps its known columns in the fixed order, none when none are
// chosen (the dialog then holds the export back, as the shared library
// reads it too); anything but a list is every column.
export function orderCsvColumns(columns: unknown): CsvColumn[] {
  if (!Array.isArray(columns)) return [...CSV_COLUMNS];
  return CSV_COLUMNS.filter((column) => columns.includes(column));
}

const visibility = (value: unknown): CsvVisibility => (value === "onlyVisibleCues" ? "onlyVisibleCues" : "allCues");

function tableSection(value: unknown, fallbackVisibility: CsvVisibility): CsvExportSettings["standardTable"] {
  const section = isObject(value) ? value : {};
  return {
    selectedColumns: orderCsvColumns(section.selectedColumns),
    visibilityOption: isObject(value) ? visibility(section.visibilityOption) : fallbackVisibility,
  };
}

function eosSection(value: unknown, fallbackVisibility: CsvVisibility): CsvExportSettings["etcEos"] {
  const section = isObject(value) ? value : {};
  return {
    cueListNumber: typeof section.cueListNumber === "string" ? section.cueListNumber : "1",
    visibilityOption: isObject(value) ? visibility(section.visibilityOption) : fallbackVisibility,
  };
}

// Every stored form to the current one; `defaults` for anything unrecognised.
export function normalizeCsvExportSettings(value: unknown, defaults: CsvExportSettings): CsvExportSettings {
  if (!isObject(value)) return structuredClone(defaults);
  const hasTable = isObject(value.standardTable);
  const hasEos = isObject(value.etcEos);
  if (Object.hasOwn(value, "format") || (hasTable && hasEos)) {
    const format: CsvFormat = value.format === "etcEos" ? "etcEos" : "standardTable";
    return { format, standardTable: tableSection(value.standardTable, "allCues"), etcEos: eosSection(value.etcEos, "allCues") };
  }
  if (hasTable || hasEos) {
    const present = (hasTable ? value.standardTable : value.etcEos) as Record<string, unknown>;
    const shared = visibility(present.visibilityOption);
    return {
      format: hasTable ? "standardTable" : "etcEos",
      standardTable: tableSection(hasTable ? value.standardTable : undefined, shared),
      etcEos: eosSection(hasEos ? value.etcEos : undefined, shared),
    };
  }
  if (Object.hasOwn(value, "selectedColumns") || Object.hasOwn(value, "visibilityOption")) {
    const shared = visibility(value.visibilityOption);
    return {
      format: "standardTable",
      standardTable: { selectedColumns: orderCsvColumns(value.selectedColumns), visibilityOption: shared },
      etcEos: { cueListNumber: "1", visibilityOption: shared },
    };
  }
  return structuredClone(defaults);
}

// The page's typed face of the shared library's WebAssembly module. Each
// module function takes its arguments as JSON texts and answers one JSON
// text, {"ok": value} or {"error": text}; here a failure is thrown as its
// text, as callers of these operations expect.
import { callBinding, commonModule, type CommonModule } from "../common/module";
import { applySessionStateTransform } from "../common/session_transforms";

import type { CueCategory, CueCategorySettings, WidgetInstance } from "./types";

export interface ShowRecord {
  cues: unknown[];
  cueCategories: unknown[];
  defaultUsername: unknown;
  userSettingsByUsername: Record<string, unknown>;
  settings: Record<string, unknown>;
}

export interface CsvOptions {
  format: string;
  cueListNumber: string;
  selectedColumns: string[];
  visibilityOption: string;
}

// What the user picked of the incoming show; options as [id, option] pairs.
export interface MergeChoices {
  categoryIds: string[];
  categoryOptions: [string, string][];
  timerIds: string[];
  timerOptions: [string, string][];
  destinationIds: string[];
  destinationOptions: [string, string][];
  warningIgnores: boolean;
  displaySettings: boolean;
}

export interface SharedLibrary {
  applySessionTransform(name: string, state: unknown, args: unknown[]): unknown;
  sanitizeShowFileReferences(show: ShowRecord): ShowRecord;
  // Throws when the cue is not a valid cue of the current schema.
  validateCueState(cue: unknown): void;
  defaultCueCategories(): CueCategory[];
  defaultCueCategorySettings(): CueCategorySettings;
  defaultWidgets(): WidgetInstance[];
  defaultPdfExportSettings(): unknown;
  defaultCsvExportSettings(): unknown;
  // The merged show; throws the merge's text when an argument cannot be read.
  applyMerge(current: unknown, incoming: unknown, choices: MergeChoices): ShowRecord;
  cuesToCsvString(cues: unknown[], categories: unknown[], visibleCategoryIds: string[], options: CsvOptions): string;
}

type Binding = (...args: string[]) => string;

function binding(module: CommonModule, name: string): Binding {
  const fn = module[name];
  if (typeof fn !== "function") throw new Error(`The shared library has no operation ${name}`);
  return fn as Binding;
}

function call<T>(module: CommonModule, name: string, ...args: unknown[]): T {
  const answer = callBinding<T>(binding(module, name)(...args.map((arg) => JSON.stringify(arg))));
  if (!answer.ok) throw answer.error;
  return answer.value;
}

export function sharedLibraryOf(module: CommonModule): SharedLibrary {
  return {
    applySessionTransform: (name, state, args) => {
      const answer = applySessionStateTransform(name, state, args, module);
      if (!answer.ok) throw answer.error;
      return answer.value;
    },
    sanitizeShowFileReferences: (show) => call(module, "sanitize_show_file_references", show),
    validateCueState: (cue) => void call(module, "validate_cue_state", cue),
    defaultCueCategories: () => call(module, "get_default_cue_categories"),
    defaultCueCategorySettings: () => call(module, "get_default_cue_category_settings"),
    defaultWidgets: () => call(module, "get_default_widgets"),
    defaultPdfExportSettings: () => call(module, "get_default_pdf_export_settings"),
    defaultCsvExportSettings: () => call(module, "get_default_csv_export_settings"),
    applyMerge: (current, incoming, choices) =>
      call(
        module,
        "apply_merge",
        current,
        incoming,
        choices.categoryIds,
        choices.categoryOptions,
        choices.timerIds,
        choices.timerOptions,
        choices.destinationIds,
        choices.destinationOptions,
        choices.warningIgnores,
        choices.displaySettings,
      ),
    cuesToCsvString: (cues, categories, visible, options) =>
      call(module, "cues_to_csv_string", cues, categories, visible, options),
  };
}

// The loaded module's operations (the module must have been loaded).
export function sharedLibrary(): SharedLibrary {
  return sharedLibraryOf(commonModule());
}


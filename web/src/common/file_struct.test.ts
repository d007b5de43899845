import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import {
  getDefaultCsvExportSettings,
  getDefaultCueCategories,
  getDefaultCueCategorySettings,
  getDefaultPdfExportSettings,
  getDefaultWidgets,
  validateCueState,
} from "./file_struct";
import { loadCommonModule, type CommonModule } from "./module";

// The same table the native tests read.
const cases = JSON.parse(
  readFileSync(resolve(__dirname, "../../../tests/native/file_struct/page_exports_cases.json"), "utf8"),
) as {
  defaults: Record<string, unknown>;
  validate_cue_state: { name: string; cue: unknown; error: string | null }[];
};

describe.skipIf(!wasmModuleExists("orvelle_common_wasm"))("show-file records in the WebAssembly module", () => {
  beforeAll(async () => {
    await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });

  it("gives the default records", () => {
    expect(getDefaultCueCategories()).toEqual(cases.defaults.get_default_cue_categories);
    expect(getDefaultCueCategorySettings()).toEqual(cases.defaults.get_default_cue_category_settings);
    expect(getDefaultWidgets()).toEqual(cases.defaults.get_default_widgets);
    expect(getDefaultPdfExportSettings()).toEqual(cases.defaults.get_default_pdf_export_settings);
    expect(getDefaultCsvExportSettings()).toEqual(cases.defaults.get_default_csv_export_settings);
  });

  it("keeps the written key order", () => {
    expect(Object.keys(getDefaultCueCategories()[0] ?? {})).toEqual([
      "id",
      "fullName",
      "shortHand",
      "color",
      "visible",
      "settings",
      "defaultCueExtensions",
    ]);
  });

  it.each(cases.validate_cue_state)("checks a cue: $name", (c) => {
    if (c.error === null) {
      expect(() => validateCueState(c.cue)).not.toThrow();
    } else {
      expect(() => validateCueState(c.cue)).toThrow(new Error(c.error));
    }
  });

  it("returns fresh values each time", () => {
    const widgets = getDefaultWidgets();
    widgets[0]!.id = "changed";
    expect(getDefaultWidgets()[0]!.id).toBe("00000000-0000-4000-8000-000000000201");
  });
});

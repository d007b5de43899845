import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { callBinding, loadCommonModule, type CommonModule } from "./module";
import { appLogger } from "../bridge/log/app_logger";
import { parseWindowLabel, scriptWindowLabelOf, stringifyWindowLabel, type WindowLabelRecord } from "./window_labels";

// The same table the native tests read.
const cases = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/window_labels.json"), "utf8")) as {
  parse: { label: string; record?: unknown; error?: string; canonical?: string }[];
  stringify: { record: unknown; label?: string; error?: boolean }[];
};

describe.skipIf(!wasmModuleExists("orvelle_common_wasm"))("window labels in the WebAssembly module", () => {
  let module: CommonModule;
  beforeAll(async () => {
    module = await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });

  it.each(cases.parse)("parses $label", (c) => {
    const result = callBinding(module.parse_window_label(c.label));
    if (c.error !== undefined) {
      expect(result).toEqual({ ok: false, error: c.error });
    } else {
      expect(result).toEqual({ ok: true, value: c.record });
      const back = callBinding(module.stringify_window_label(JSON.stringify(c.record)));
      expect(back).toEqual({ ok: true, value: c.canonical ?? c.label });
    }
  });

  it.each(cases.stringify)("stringifies $record", (c) => {
    const result = callBinding(module.stringify_window_label(JSON.stringify(c.record)));
    expect(result.ok).toBe(!c.error);
    if (c.label !== undefined) expect(result).toEqual({ ok: true, value: c.label });
  });

  // The page logger forwards errors to the core's log; the console alone would not.
  describe("labels that do not read", () => {
    afterEach(() => vi.restoreAllMocks());

    it.each([
      ["parsing", () => parseWindowLabel("Document:x-Pdf"), undefined, 'Failed to parse window label "Document:x-Pdf"'],
      [
        "printing",
        () => stringifyWindowLabel({ Document: { document_number: 2 ** 40, window_type: "Pdf" } } as WindowLabelRecord),
        "",
        "Failed to stringify window label:",
      ],
    ])("are logged through the page logger when %s", (_name, act, expected, logged) => {
      const error = vi.spyOn(appLogger, "error").mockImplementation(() => {});
      expect(act()).toBe(expected);
      expect(error).toHaveBeenCalledTimes(1);
      expect(String(error.mock.calls[0]![0])).toContain(logged);
    });
  });

  it("addresses the script window of the page's own document", () => {
    expect(scriptWindowLabelOf("Document:4-OscLog")).toBe("Document:4-Pdf");
    expect(scriptWindowLabelOf("Welcome")).toBeUndefined();
  });
});

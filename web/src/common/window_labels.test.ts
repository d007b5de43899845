import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { callBinding, loadCommonModule, type CommonModule } from "./module";
import { scriptWindowLabelOf } from "./window_labels";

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

  it("addresses the script window of the page's own document", () => {
    expect(scriptWindowLabelOf("Document:4-OscLog")).toBe("Document:4-Pdf");
    expect(scriptWindowLabelOf("Welcome")).toBeUndefined();
  });
});

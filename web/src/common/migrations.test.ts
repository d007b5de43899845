// The pages' reference repair gives the core's bytes: each case's show text
// goes through the WebAssembly export and through the native tool
// sanitize_references_tool (built beside the native tests), and the answers
// must be the same text.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { artefactsExist } from "../test-support/artefacts";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { sanitizeShowFileReferences, sanitizeShowFileReferencesAnswer } from "./migrations";
import { callBinding, type CommonModule } from "./module";

const buildDir = resolve(process.env.ORVELLE_BUILD_DIR ?? resolve(__dirname, "../../../build"));
const tool = join(buildDir, "tests/native/migrations/sanitize_references_tool");
const casesPath = resolve(__dirname, "../../../tests/native/migrations/shows/sanitize_cases.json");

interface Case {
  name: string;
  show?: unknown;
  text?: string;
}
const cases = JSON.parse(readFileSync(casesPath, "utf8")) as Case[];
const textOf = (c: Case): string => c.text ?? JSON.stringify(c.show);

const ready = wasmModuleExists("orvelle_common_wasm") && artefactsExist(tool);
const why = ready ? "" : "(needs the WebAssembly module and sanitize_references_tool in ORVELLE_BUILD_DIR)";

describe.skipIf(!ready)(`reference repair answers alike natively and in WebAssembly ${why}`, () => {
  let module: CommonModule;
  let folder: string;
  beforeAll(async () => {
    module = await loadWasmModule<CommonModule>("orvelle_common_wasm");
    folder = mkdtempSync(join(tmpdir(), "orvelle-sanitize-"));
  });
  afterAll(() => rmSync(folder, { recursive: true, force: true }));

  it.each(cases.map((c, index) => ({ ...c, index })))("$name", (c) => {
    const text = textOf(c);
    const input = join(folder, `case-${c.index}.json`);
    writeFileSync(input, text);
    const native = execFileSync(tool, [input], { encoding: "utf8" });
    expect(sanitizeShowFileReferencesAnswer(text, module)).toBe(native);
  });

  it("gives back the repaired show and throws the reader's refusal", () => {
    const clean = cases.find((c) => c.name === "a clean show")?.show;
    expect(sanitizeShowFileReferences(clean, module)).toEqual(clean);
    const broken = cases.find((c) => c.name === "a timer extension of a deleted timer")?.show;
    const repaired = callBinding<unknown>(sanitizeShowFileReferencesAnswer(JSON.stringify(broken), module));
    expect(repaired.ok && sanitizeShowFileReferences(broken, module)).toEqual(repaired.ok && repaired.value);
    expect(() => sanitizeShowFileReferences({ cues: 5, settings: {} }, module)).toThrow(
      "Failed to parse show file: invalid type: integer `5`, expected a sequence at line 1 column 9",
    );
  });
});

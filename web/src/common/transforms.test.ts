// The transforms answer alike natively and in WebAssembly: every case of the
// shared table goes through the native tool transform_cases_tool (built
// beside the native tests) and through the WebAssembly test module, and the
// session cases also through the pages' own export; the answers must be the
// same text.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import type { CommonTestingModule } from "@wasm/orvelle_common_testing_wasm.mjs";
import { artefactsExist } from "../test-support/artefacts";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { csvExportOptions, parseCsvColumns, readCsvExportSettings } from "./csv_export";
import { callBinding, type CommonModule } from "./module";
import { applySessionStateTransform, applySessionStateTransformAnswer } from "./session_transforms";

const buildDir = resolve(process.env.ORVELLE_BUILD_DIR ?? resolve(__dirname, "../../../build"));
const tool = join(buildDir, "tests/native/transforms/transform_cases_tool");
const tablePath = resolve(__dirname, "../../../tests/cases/transforms.json");
const tableText = readFileSync(tablePath, "utf8");
const titles = (JSON.parse(tableText) as { cases: { title: string; family: string; transform: string }[] }).cases;

interface CaseInput {
  family: string;
  transform: string;
  state: string;
  args: string;
}

const ready =
  wasmModuleExists("orvelle_common_wasm") && wasmModuleExists("orvelle_common_testing_wasm") && artefactsExist(tool);
const why = ready ? "" : "(needs both WebAssembly modules and transform_cases_tool in ORVELLE_BUILD_DIR)";

describe.skipIf(!ready)(`transforms answer alike natively and in WebAssembly ${why}`, () => {
  let module: CommonModule;
  let native: string[];
  let inWasm: string[];
  let inputs: CaseInput[];
  beforeAll(async () => {
    module = await loadWasmModule<CommonModule>("orvelle_common_wasm");
    const testing = await loadWasmModule<CommonTestingModule>("orvelle_common_testing_wasm");
    native = JSON.parse(execFileSync(tool, [tablePath], { encoding: "utf8", maxBuffer: 1 << 28 })) as string[];
    inWasm = JSON.parse(testing.transform_case_answers(tableText)) as string[];
    inputs = JSON.parse(testing.transform_case_inputs(tableText)) as CaseInput[];
  });

  it("answers every case", () => {
    expect(native).toHaveLength(titles.length);
    expect(inWasm).toHaveLength(titles.length);
  });

  it.each(titles.map((c, index) => ({ ...c, index })))("$family $transform: $title", (c) => {
    expect(inWasm[c.index]).toBe(native[c.index]);
    const input = inputs[c.index]!;
    if (input.family === "session") {
      const fromPage = module.apply_session_state_transform(JSON.stringify(input.transform), input.state, input.args);
      expect(fromPage).toBe(native[c.index]);
    }
  });

  it("gives the page the new document or the transform's error text", () => {
    const started = applySessionStateTransform("startTimer", {}, ["t", 1000], module);
    expect(started).toEqual({
      ok: true,
      value: {
        root: {
          timers: {
            "00000000-0000-4000-8000-000000000001": { running: false, startTime: 0, stashedTime: 0 },
            t: { running: true, startTime: 1000, stashedTime: 0 },
          },
        },
      },
    });
    expect(applySessionStateTransform("startTimer", {}, [5, 1000], module)).toEqual({
      ok: false,
      error: "timerId must be a string",
    });
    expect(applySessionStateTransform("startTimers", {}, [], module)).toEqual({
      ok: false,
      error: "unknown session transform: startTimers",
    });
  });

  it("refuses arguments that are not a list and a name that is not a text", () => {
    expect(callBinding(module.apply_session_state_transform('"startTimer"', "{}", '{"0": "t"}'))).toEqual({
      ok: false,
      error: "the arguments must be an array",
    });
    expect(callBinding(module.apply_session_state_transform("5", "{}", "[]"))).toEqual({
      ok: false,
      error: "the transform name must be a string",
    });
    expect(applySessionStateTransformAnswer("clearAllCueSelections", [], [], module)).toBe(
      '{"error":"session state must be an object"}',
    );
  });
});

describe.skipIf(!wasmModuleExists("orvelle_common_wasm"))("the CSV export options in the WebAssembly module", () => {
  let module: CommonModule;
  beforeAll(async () => {
    module = await loadWasmModule<CommonModule>("orvelle_common_wasm");
  });

  it("names every option in declaration order", () => {
    expect(csvExportOptions(module)).toEqual({
      columns: ["cueNumber", "category", "notes", "description", "pageNumber"],
      formats: ["standardTable", "etcEos"],
      visibilityOptions: ["allCues", "onlyVisibleCues"],
    });
  });

  it.each([
    { value: ["notes", "Notes", 3, "notes", "pageNumber"], columns: ["notes", "notes", "pageNumber"] },
    { value: ["CueNumber", { category: null }, { notes: 1 }], columns: ["category"] },
    { value: "notes", columns: [] },
    { value: undefined, columns: [] },
  ])("reads the columns of $value leniently", ({ value, columns }) => {
    expect(parseCsvColumns(value, module)).toEqual(columns);
  });

  it("reads the older single-table form into the current one", () => {
    expect(readCsvExportSettings({ selectedColumns: ["notes"], visibilityOption: "onlyVisibleCues" }, module)).toEqual({
      ok: true,
      value: {
        format: "standardTable",
        standardTable: { selectedColumns: ["notes"], visibilityOption: "onlyVisibleCues" },
        etcEos: { cueListNumber: "1", visibilityOption: "onlyVisibleCues" },
      },
    });
    expect(readCsvExportSettings({ format: { etcEos: null } }, module)).toMatchObject({ ok: true, value: { format: "etcEos" } });
    expect(readCsvExportSettings({ format: { etcEos: null, allCues: null } }, module)).toEqual({
      ok: false,
      error: "invalid value: map, expected map with a single key",
    });
  });
});

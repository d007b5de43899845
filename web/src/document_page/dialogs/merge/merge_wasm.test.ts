// The shared merge table (tests/cases/merge.json) through the pages' module
// and the page's binding of it: each case's merged show checked field by
// field, and equal to the native merge's show once the ids the two runs
// made are named alike. The native tool merge_cases_tool (built beside the
// native tests) expands the table and answers each case natively.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import { artefactsExist } from "../../../test-support/artefacts";
import type { CommonModule } from "../../../common/module";
import { DEFAULT_DESTINATION_ID, DEFAULT_TIMER_ID } from "../../../replica/constants";
import { sharedLibraryOf, type SharedLibrary } from "../../../replica/shared_library";
import { loadWasmModule, wasmModuleExists } from "../../../test-support/wasm";

const buildDir = resolve(process.env.ORVELLE_BUILD_DIR ?? resolve(__dirname, "../../../../../build"));
const tool = join(buildDir, "tests/native/merge/merge_cases_tool");

type Json = null | boolean | number | string | Json[] | { [key: string]: Json };
interface TableCase {
  name: string;
  expect: Record<string, Json>;
  error?: string;
}
interface NativeCase {
  name: string;
  texts: string[];
  answer: Json;
  error: string | null;
}

const table = JSON.parse(readFileSync(resolve(__dirname, "../../../../../tests/cases/merge.json"), "utf8")) as {
  cases: TableCase[];
};

const UUID = /^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$/i;

// Ids in neither show become new:1, new:2, … by first appearance in the cues,
// categories, settings and then the users' settings. The fixed ids of the
// built-in timer and destination keep their text: the repair points
// references at them whether or not the show has them.
function withNewIdsNamed(merged: { [key: string]: Json }, inputs: string): { [key: string]: Json } {
  const names = new Map<string, string>();
  const name = (text: string) => {
    if (!UUID.test(text) || inputs.includes(text) || text === DEFAULT_TIMER_ID || text === DEFAULT_DESTINATION_ID) return text;
    if (!names.has(text)) names.set(text, `new:${names.size + 1}`);
    return names.get(text)!;
  };
  const rename = (value: Json): Json => {
    if (typeof value === "string") return name(value);
    if (Array.isArray(value)) return value.map(rename);
    if (value && typeof value === "object")
      return Object.fromEntries(Object.entries(value).map(([key, item]) => [name(key), rename(item)]));
    return value;
  };
  const named = { ...merged };
  for (const key of ["cues", "cueCategories", "settings", "userSettingsByUsername"])
    if (key in merged) named[key] = rename(merged[key]!);
  return named;
}

// Objects by the keys the expectation gives, arrays in full length.
function expectSubset(expected: Json, actual: Json, path: string): void {
  if (Array.isArray(expected)) {
    expect(Array.isArray(actual) ? actual.length : actual, `${path} length`).toBe(expected.length);
    expected.forEach((item, index) => expectSubset(item, (actual as Json[])[index]!, `${path}[${index}]`));
  } else if (expected && typeof expected === "object") {
    expect(actual, path).toBeTypeOf("object");
    for (const [key, item] of Object.entries(expected)) {
      expect(actual as object, `${path}.${key}`).toHaveProperty([key]);
      expectSubset(item, (actual as { [key: string]: Json })[key]!, `${path}.${key}`);
    }
  } else {
    expect(actual, path).toEqual(expected);
  }
}

const at = (root: Json, path: string): Json =>
  path.split(".").reduce<Json>((node, key) => (node as { [key: string]: Json })[key]!, root);

const ready = wasmModuleExists("orvelle_common_wasm") && artefactsExist(tool);
const why = ready ? "" : "(needs the WebAssembly module and merge_cases_tool in ORVELLE_BUILD_DIR)";

describe.skipIf(!ready)(`show merge in WebAssembly ${why}`, () => {
  let shared: SharedLibrary;
  let native: NativeCase[];
  beforeAll(async () => {
    shared = sharedLibraryOf(await loadWasmModule<CommonModule>("orvelle_common_wasm"));
    native = JSON.parse(execFileSync(tool, { encoding: "utf8" })) as NativeCase[];
  });

  it.each(table.cases)("$name", (c) => {
    const texts = native.find((n) => n.name === c.name)!.texts;
    const [current, incoming, categoryIds, categoryOptions, timerIds, timerOptions, destinationIds, destinationOptions, warnings, display] =
      texts.map((text) => JSON.parse(text) as Json);
    const run = () =>
      shared.applyMerge(current, incoming, {
        categoryIds: categoryIds as string[],
        categoryOptions: categoryOptions as [string, string][],
        timerIds: timerIds as string[],
        timerOptions: timerOptions as [string, string][],
        destinationIds: destinationIds as string[],
        destinationOptions: destinationOptions as [string, string][],
        warningIgnores: warnings as boolean,
        displaySettings: display as boolean,
      });
    const nativeCase = native.find((n) => n.name === c.name)!;
    if (c.error !== undefined) {
      expect(run).toThrow(c.error);
      expect(nativeCase.error?.startsWith(c.error)).toBe(true);
      return;
    }
    const inputs = texts[0]! + texts[1]!;
    const merged = withNewIdsNamed(run() as unknown as { [key: string]: Json }, inputs);
    for (const [path, expected] of Object.entries(c.expect)) expectSubset(expected, at(merged, path), path);
    const nativeMerged = withNewIdsNamed(nativeCase.answer as { [key: string]: Json }, inputs);
    expect(merged.cues).toEqual(nativeMerged.cues);
    expect(merged.cueCategories).toEqual(nativeMerged.cueCategories);
    expect(merged.settings).toEqual(nativeMerged.settings);
  });
});

// The shared table of hand-made layouts (tests/cases/cue_migration.json) in
// the WebAssembly module: every case gives the positions the table expects,
// and the same answer, byte for byte, as the native build. The native tool
// cue_migration_cases_tool (built beside the native tests) expands the
// table's layouts and answers each case natively.
import { execFileSync } from "node:child_process";
import { readFileSync } from "node:fs";
import { join, resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import { artefactsExist } from "../test-support/artefacts";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import type { CommonModule } from "./module";
import { migrateCuePositions, migrateCuePositionsAnswer, type CuePosition, type MigrationReport } from "./pdf_migration";

const buildDir = resolve(process.env.ORVELLE_BUILD_DIR ?? resolve(__dirname, "../../../build"));
const tool = join(buildDir, "tests/native/pdf_migration/cue_migration_cases_tool");

type Expected = [number, number, number] | null;
interface Case {
  name: string;
  expect?: { cueNumber: string; cuePosition: Expected; pagePosition?: Expected; pagePosition2?: Expected; fullyMigrated: boolean }[];
  nulledCueNumbers?: string[];
  error?: string;
  answer?: string;
}
interface NativeCase {
  name: string;
  old: string;
  new: string;
  cues: string;
  answer: string;
}

const table = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/cue_migration.json"), "utf8")) as {
  cases: Case[];
};

// Coordinates compare as the 32-bit floats both halves hold.
function expectPosition(actual: CuePosition | null, expected: Expected | undefined): void {
  if (expected === null || expected === undefined) {
    expect(actual).toBeNull();
    return;
  }
  expect(actual).not.toBeNull();
  expect([Math.fround(actual!.x), Math.fround(actual!.y), actual!.page]).toEqual([
    Math.fround(expected[0]),
    Math.fround(expected[1]),
    expected[2],
  ]);
}

function expectReport(report: MigrationReport, c: Case): void {
  const expected = c.expect ?? [];
  expect(report.cues.map((cue) => cue.cueNumber)).toEqual(expected.map((cue) => cue.cueNumber));
  expected.forEach((want, k) => {
    const got = report.cues[k];
    if (got === undefined) throw new Error(`no cue ${k} in the report`);
    expectPosition(got.cuePosition, want.cuePosition);
    expectPosition(got.pagePosition, want.pagePosition);
    expectPosition(got.pagePosition2, want.pagePosition2);
    expect(got.fullyMigrated).toBe(want.fullyMigrated);
  });
  expect(report.totalCues).toBe(expected.length);
  expect(report.successfullyMapped).toBe(expected.filter((cue) => cue.fullyMigrated).length);
  expect(report.nulledCueNumbers).toEqual(c.nulledCueNumbers);
}

const ready = wasmModuleExists("orvelle_common_wasm") && artefactsExist(tool);
const why = ready ? "" : "(needs the WebAssembly module and cue_migration_cases_tool in ORVELLE_BUILD_DIR)";

describe.skipIf(!ready)(`cue-position migration in WebAssembly ${why}`, () => {
  let module: CommonModule;
  let native: NativeCase[];
  beforeAll(async () => {
    module = await loadWasmModule<CommonModule>("orvelle_common_wasm");
    native = JSON.parse(execFileSync(tool, { encoding: "utf8" })) as NativeCase[];
  });

  it.each(table.cases)("$name", (c) => {
    const texts = native.find((n) => n.name === c.name);
    expect(texts).toBeDefined();
    const answer = migrateCuePositionsAnswer(texts!.old, texts!.new, texts!.cues, module);
    expect(answer).toBe(texts!.answer);
    if (c.answer !== undefined) expect(answer).toBe(c.answer);
    if (c.error !== undefined) {
      expect(() => migrateCuePositions(texts!.old, texts!.new, texts!.cues, module)).toThrow(c.error);
    } else if (c.expect !== undefined) {
      expectReport(migrateCuePositions(texts!.old, texts!.new, texts!.cues, module), c);
    }
  });
});

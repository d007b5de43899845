// The page's cue order against the shared table of cases, and the shared
// library's order (in its WebAssembly test module) against the same table and
// against the page's on random positions, so the table view and the core list
// cues alike, element for element, even where the comparison runs in cycles.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import type { CommonTestingModule } from "@wasm/orvelle_common_testing_wasm.mjs";
import { callBinding } from "../common/module";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { compareCueOrder, cueOrder, sortCuesByPosition } from "./cue_order";

interface Cue {
  id: string;
  cuePosition?: unknown;
}
interface Case {
  title: string;
  cues: Cue[];
  // Where both halves agree; otherwise each has its own.
  order?: string[];
  coreOrder?: string[];
  pageOrder?: string[];
}
const cases = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/cue_order.json"), "utf8")) as Case[];

describe("cue order", () => {
  it.each(cases)("$title", ({ cues, order, pageOrder }) => {
    expect(sortCuesByPosition(structuredClone(cues)).map((cue) => cue.id)).toEqual(pageOrder ?? order);
  });

  it("compares by page, then by height beyond 15, then by x; a cue without a page after every page", () => {
    const at = (x: unknown, y: unknown, page: unknown) => ({ cuePosition: { x, y, page } });
    const rows: [Cue | { cuePosition?: unknown }, { cuePosition?: unknown }, number][] = [
      [at(0, 0, 1), at(0, 900, 2), -1],
      [at(300, 500, 2), at(100, 480, 2), -1],
      [at(300, 500, 2), at(100, 485, 2), 1],
      [at(5, 500, 2), at(5, 490, 2), 0],
      [{}, at(0, 0, 9), 1],
      [at(0, 0, "1"), at(0, 0, Number.NaN), 0],
      [at(Number.POSITIVE_INFINITY, "7", 1), at(0, 0, 1), 0],
    ];
    for (const [a, b, sign] of rows) {
      expect(Math.sign(compareCueOrder(a, b))).toBe(sign);
      expect(Math.sign(compareCueOrder(b, a))).toBe(-sign || 0);
    }
  });

  it("sorts in place and keeps a sorted list as it is", () => {
    const cues = structuredClone(cases[0]!.cues);
    const sorted = sortCuesByPosition(cues);
    expect(sorted).toBe(cues);
    expect(cueOrder(sorted)).toEqual(sorted.map((_, index) => index));
  });
});

describe.skipIf(!wasmModuleExists("orvelle_common_testing_wasm"))("cue order alike in the page and the core", () => {
  let testing: CommonTestingModule;
  beforeAll(async () => {
    testing = await loadWasmModule<CommonTestingModule>("orvelle_common_testing_wasm");
  });
  const coreOrder = (cues: unknown[]) => {
    const answer = callBinding<number[]>(testing.cue_order(JSON.stringify(cues)));
    if (!answer.ok) throw new Error(answer.error);
    return answer.value;
  };

  it.each(cases)("$title", ({ cues, order, coreOrder: expected }) => {
    expect(coreOrder(cues).map((index) => cues[index]!.id)).toEqual(expected ?? order);
  });

  it("on random positions, crowded and fractional", () => {
    let seed = 7;
    const next = () => {
      seed = (seed * 1103515245 + 12345) % 2147483648;
      return seed / 2147483648;
    };
    for (let round = 0; round < 300; round++) {
      const cues = Array.from({ length: Math.floor(next() * 30) }, (_, n) => ({
        id: String(n),
        cuePosition: { x: Math.floor(next() * 40) / 4, y: Math.floor(next() * 120) / 4, page: 1 + Math.floor(next() * 2) },
      }));
      expect(coreOrder(cues)).toEqual(cueOrder(cues));
    }
  });
});

// The page's cue order against the shared table of cases, and against the
// shared library's own order (in its WebAssembly test module) on random
// positions, so the table view and the core list cues alike.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import type { CommonTestingModule } from "@wasm/orvelle_common_testing_wasm.mjs";
import { callBinding } from "../common/module";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { cueOrder, sortCuesByPosition } from "./cue_order";

interface Cue {
  id: string;
  cuePosition?: unknown;
}
const cases = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/cue_order.json"), "utf8")) as {
  title: string;
  cues: Cue[];
  order: string[];
}[];

describe("cue order", () => {
  it.each(cases)("$title", ({ cues, order }) => {
    expect(sortCuesByPosition(structuredClone(cues)).map((cue) => cue.id)).toEqual(order);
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

  it.each(cases)("$title", ({ cues }) => {
    expect(coreOrder(cues)).toEqual(cueOrder(cues));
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

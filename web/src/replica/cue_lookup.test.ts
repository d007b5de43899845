import { describe, expect, it } from "vitest";

import { cuesMatchingNumber, matchCycleHelp, normalizeCueQuery } from "./cue_lookup";
import type { Cue } from "./types";

const categories = [
  { id: "lx", shortHand: "LX", visible: true },
  { id: "sx", shortHand: "SX", visible: true },
  { id: "sm", shortHand: "SM", visible: false },
];
const cue = (id: string, cueCategory: string, cueNumber: string) => ({ id, cueCategory, cueNumber }) as unknown as Cue;
const cues = [cue("a", "lx", "1"), cue("b", "sx", "1"), cue("c", "sx", "2"), cue("d", "sm", "12"), cue("e", "sx", "3")];

describe("go to cue by number", () => {
  it.each([
    ["LX 1", ["a"]],
    ["lx-1", ["a"]],
    ["Sx2", ["c"]],
    ["1", ["a", "b"]],
    // A hidden category's cue is found by its full label, never by its number alone.
    ["12", []],
    ["SM12", ["d"]],
    ["sx", ["b", "c", "e"]],
    ["nothing", []],
    ["", []],
  ])("%j names %j", (query, ids) => {
    expect(cuesMatchingNumber(cues, categories, query).map((found) => found.id)).toEqual(ids);
  });

  it("normalises white space, hyphens and case", () => expect(normalizeCueQuery(" L X-1 ")).toBe("lx1"));

  it("tells which match of several is shown, and that the last wraps", () => {
    expect(matchCycleHelp(0, 3)).toBe("Match 1 of 3 — press Enter for next");
    expect(matchCycleHelp(2, 3)).toBe("Match 3 of 3 — press Enter for first");
  });
});

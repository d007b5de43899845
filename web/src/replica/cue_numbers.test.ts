import { describe, expect, it } from "vitest";

import { cueNumberBetween, decrementCueNumber, incrementCueNumber, nextCueNumber } from "./cue_numbers";
import type { Cue } from "./types";

const LX = "lx";
const SX = "sx";
const cue = (cueNumber: string, y: number, cueCategory = LX, page = 1, x = 0) =>
  ({ id: `${cueCategory}-${cueNumber}`, cueNumber, cueCategory, cuePosition: { x, y, page } }) as unknown as Cue;

describe("cue numbers", () => {
  it.each([
    ["9", "10"],
    ["A09", "A10"],
    ["A009", "A010"],
    ["1.9", "1.10"],
    ["12a", "12b"],
    ["z", "a"],
    ["AB", "AB1"],
    ["", "1"],
  ])("%j increments to %j", (number, next) => expect(incrementCueNumber(number)).toBe(next));

  it.each([
    ["0", "-1"],
    ["A010", "A009"],
    ["A10", "A9"],
    ["b", "a"],
    ["a", "z"],
    ["AB", "AB1"],
  ])("%j decrements to %j", (number, previous) => expect(decrementCueNumber(number)).toBe(previous));

  it.each([
    ["1", "2", "1.1"],
    ["1", "1.1", "1.0.1"],
    ["1.1", "1.2", "1.1.1"],
    ["2", "1", undefined],
    ["5a", "6", undefined],
  ])("between %j and %j is %j", (first, second, between) => expect(cueNumberBetween(first, second)).toBe(between));

  it.each([
    ["no cues", [], { y: 500, page: 1 }, LX, "1"],
    ["between LX 1 and LX 2", [cue("1", 700), cue("2", 300)], { y: 500, page: 1 }, LX, "1.1"],
    ["between LX 1 and LX 1.1", [cue("1", 700), cue("1.1", 300)], { y: 500, page: 1 }, LX, "1.0.1"],
    ["after A09", [cue("A09", 700)], { y: 500, page: 1 }, LX, "A10"],
    ["before A10", [cue("A10", 300)], { y: 500, page: 1 }, LX, "A9"],
    ["before A010", [cue("A010", 300)], { y: 500, page: 1 }, LX, "A009"],
    ["between 5a and 6", [cue("5a", 700), cue("6", 300)], { y: 500, page: 1 }, LX, "5b"],
    ["between 5 and 5a", [cue("5", 700), cue("5a", 300)], { y: 500, page: 1 }, LX, "6"],
    ["only other categories' cues", [cue("4", 700, SX)], { y: 500, page: 1 }, LX, "1"],
    ["on a later page", [cue("1", 700), cue("2", 700, LX, 3)], { y: 100, page: 2 }, LX, "1.1"],
  ])("a new cue %s is numbered %j", (_, cues, position, category, expected) => {
    expect(nextCueNumber(cues as Cue[], { cueCategory: category, cuePosition: { x: 0, ...position } }, true)).toBe(expected);
  });

  it("numbers across categories when categories do not number independently", () => {
    const cues = [cue("3", 700), cue("4", 300)];
    expect(nextCueNumber(cues, { cueCategory: SX, cuePosition: { x: 0, y: 500, page: 1 } }, false)).toBe("3.1");
    expect(nextCueNumber(cues, { cueCategory: SX, cuePosition: { x: 0, y: 500, page: 1 } }, true)).toBe("1");
  });

  it("increments the last cue's number for a cue without a place", () => {
    expect(nextCueNumber([cue("1", 700), cue("7", 300, SX)], { cueCategory: LX }, true)).toBe("8");
  });
});

import { describe, expect, it } from "vitest";

import { acceptsCueListInput, eosCueNumberProblem, eosCueValue, isValidCueListNumber } from "./eos_cue_numbers";

describe("ETC Eos numbers", () => {
  it.each([
    ["1", true, true],
    ["9999", true, true],
    ["0", true, false],
    ["01", true, false],
    ["", true, false],
    ["10000", false, false],
    ["1.5", false, false],
    ["-1", false, false],
  ])("cue list %j: typed %s, valid %s", (text, typed, valid) => {
    expect(acceptsCueListInput(text)).toBe(typed);
    expect(isValidCueListNumber(text)).toBe(valid);
  });

  it.each([
    ["1", 1000],
    ["2.5", 2500],
    ["2.05", 2050],
    ["1.50", 1500],
    ["9999", 9_999_000],
    ["0.001", 1],
    ["0", null],
    ["1.2345", null],
    ["10000", null],
    ["1.", null],
    [".5", null],
    ["1a", null],
    ["99999999999999999999", null],
  ])("cue number %j is worth %s", (number, value) => {
    expect(eosCueValue(number)).toBe(value);
  });

  it.each([
    [["1", "1.5", "2"], null],
    [[], null],
    [["1", "1.5", "1.50"], 'Duplicate cue number "1.50" found after cue "1.5".'],
    [["2", "1"], 'Cue numbers must be in ascending order. Cue "1" must come after cue "2".'],
    [["1", "A3", "0"], 'Cue number "A3" is not a valid ETC Eos cue number.'],
    [["3", "2", "x"], 'Cue numbers must be in ascending order. Cue "2" must come after cue "3".'],
  ])("cues %j report %j", (numbers, problem) => {
    expect(eosCueNumberProblem(numbers)).toBe(problem);
  });
});

import { describe, expect, it } from "vitest";

import { renumberedCueNumbers, RENUMBER_MESSAGES } from "./renumber";

describe("renumbering a run of cues", () => {
  it.each([
    ["101", "1", 3, ["101", "102", "103"]],
    ["1", "0.5", 4, ["1", "1.5", "2", "2.5"]],
    // Binary sums would give 1.2000000000000002 and 1.3000000000000003 here.
    ["1.1", "0.1", 12, ["1.1", "1.2", "1.3", "1.4", "1.5", "1.6", "1.7", "1.8", "1.9", "2", "2.1", "2.2"]],
    ["0.7", "0.1", 4, ["0.7", "0.8", "0.9", "1"]],
    ["  12abc", "2 cues", 2, ["12", "14"]],
    ["3", "-1", 5, ["3", "2", "1", "0", "-1"]],
    ["-0.2", "0.1", 3, ["-0.2", "-0.1", "0"]],
    ["1e2", ".25", 3, ["100", "100.25", "100.5"]],
    ["10.50", "0.25", 3, ["10.5", "10.75", "11"]],
    ["99999999999999999", "1", 2, ["99999999999999999", "100000000000000000"]],
  ])("from %s by %s", (start, increment, count, numbers) => {
    expect(renumberedCueNumbers(start, increment, count)).toEqual({ numbers });
  });

  it.each([
    ["", "1", 2, RENUMBER_MESSAGES.empty],
    ["1", "  ", 2, RENUMBER_MESSAGES.empty],
    ["1", "1", 0, RENUMBER_MESSAGES.noCues],
    ["A", "1", 2, RENUMBER_MESSAGES.badStart],
    ["1", "x1", 2, RENUMBER_MESSAGES.badIncrement],
    ["Infinity", "1", 2, RENUMBER_MESSAGES.badStart],
  ])("refuses start %j, increment %j for %d cues", (start, increment, count, error) => {
    expect(renumberedCueNumbers(start, increment, count)).toEqual({ error });
  });
});

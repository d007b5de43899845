import { describe, expect, it } from "vitest";

import { findInText, findResults, matchCue, normalizeFindText, snippetOf, viewerFindQuery } from "./find_matches";
import type { Cue } from "./types";

const LX = { id: "lx", shortHand: "LX", fullName: "Lighting" };
const cue = (fields: Partial<Cue>) =>
  ({ id: "c", cueNumber: "1", cueCategory: "lx", cueNotes: "", cueDescription: "", cueExtensions: [], cuePosition: { x: 0, y: 600, page: 2 }, ...fields }) as Cue;

describe("find", () => {
  it.each([
    ["It's a Fine—NIGHT!", "its a fine night"],
    ["  rock’n‘roll  ", "rocknroll"],
    ["a..b  c", "a b c"],
    ["Ünïcode 42", "ünïcode 42"],
  ])("normalises %j to %j", (text, normalized) => expect(normalizeFindText(text).text).toBe(normalized));

  it.each([
    ["MASTER: It's a fine night", "its", [[8, 12]]],
    ["Lights up. LIGHTS down.", "lights", [[0, 6], [11, 17]]],
    ["storm -- at sea", "storm at", [[0, 11]]],
    ["nothing here", "storm", []],
  ])("finds %j in %j at the original characters", (text, query, ranges) => {
    expect(findInText(text, query).map((m) => [m.start, m.end])).toEqual(ranges);
  });

  it("cuts snippets 40 characters either side, marked where cut", () => {
    const text = `${"a".repeat(50)}MATCH${"b".repeat(50)}`;
    const snippet = snippetOf(text, { start: 50, end: 55 });
    expect(snippet).toEqual({ before: `…${"a".repeat(40)}`, match: "MATCH", after: `${"b".repeat(40)}…` });
  });

  it.each([
    ["LX1", { cueNumber: "1" }, ["category"]],
    ["lighting 1", { cueNumber: "1" }, ["category"]],
    ["1", { cueNumber: "12" }, ["number"]],
    ["warm", { cueNotes: "Slow fade, warm" }, ["notes"]],
    ["director", { cueExtensions: [{ flag: { flagged: true, note: "ask the director" } }] }, ["flagNote"]],
    ["fade", { cueDescription: "Fade to black", cueNotes: "Fade slowly" }, ["description", "notes"]],
  ])("a cue matches %j in %j", (query, fields, matched) => {
    expect(matchCue(cue(fields as Partial<Cue>), LX, query).fields).toEqual(matched);
  });

  it("lists cue and script results by page and position, each script page at most 20 times", () => {
    const results = findResults(
      {
        cues: [cue({ cueNotes: "storm warning" })],
        categories: [LX],
        pageHeights: [792, 800, 792],
        pageTexts: ["storm", "the storm", "storm ".repeat(30)],
      },
      "storm",
    );
    expect(results.slice(0, 3).map((r) => [r.kind, r.page])).toEqual([
      ["script", 1],
      ["cue", 2],
      ["script", 2],
    ]);
    expect(results[1]!.position).toBeCloseTo(0.25);
    expect(results[2]!.position).toBeCloseTo(4 / 9);
    expect(results.filter((r) => r.page === 3)).toHaveLength(20);
  });

  it("gives the viewer the query without edge punctuation and with single spaces", () => {
    expect(viewerFindQuery("  «storm   at sea!» ")).toBe("storm at sea");
  });
});

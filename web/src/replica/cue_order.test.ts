import { describe, expect, it } from "vitest";

import { sortCues } from "./cue_order";

const at = (id: string, position: unknown) => ({ id, cuePosition: position });

describe("cue order", () => {
  it.each([
    {
      name: "on one row (y within 15) the smaller x comes first",
      cues: [at("a", { x: 300, y: 500, page: 1 }), at("b", { x: 100, y: 490, page: 1 })],
      order: ["b", "a"],
    },
    {
      name: "further apart the larger y (higher on the page) comes first",
      cues: [at("b", { x: 300, y: 480, page: 1 }), at("a", { x: 100, y: 500, page: 1 })],
      order: ["a", "b"],
    },
    {
      name: "exactly 15 apart still counts as one row",
      cues: [at("a", { x: 9, y: 500, page: 1 }), at("b", { x: 1, y: 485, page: 1 })],
      order: ["b", "a"],
    },
    {
      name: "pages ascend before anything else",
      cues: [at("p2", { x: 0, y: 900, page: 2 }), at("p1", { x: 0, y: 10, page: 1 })],
      order: ["p1", "p2"],
    },
    {
      name: "a missing position or a page that is not a finite number sorts last",
      cues: [at("none", undefined), at("nan", { x: 0, y: 0, page: Number.NaN }), at("p9", { x: 0, y: 0, page: 9 })],
      order: ["p9", "none", "nan"],
    },
    {
      name: "a missing x counts as 0",
      cues: [at("x5", { x: 5, y: 100, page: 1 }), at("nox", { y: 100, page: 1 })],
      order: ["nox", "x5"],
    },
  ])("$name", ({ cues, order }) => {
    expect(sortCues(cues).map((cue) => cue.id)).toEqual(order);
  });
});

import { describe, expect, it } from "vitest";

import { inkOn } from "./cue_text";

describe("the ink on a cue's colour", () => {
  it.each([
    // six-digit colours are read whole, not by their first three digits
    ["#9942f5", "#ffffff"],
    ["#f5b342", "#111111"],
    ["#000080", "#ffffff"],
    ["#fff", "#111111"],
    ["#00f", "#ffffff"],
    ["not a colour", "#111111"],
  ])("%s takes %s", (color, ink) => {
    expect(inkOn(color)).toBe(ink);
  });
});

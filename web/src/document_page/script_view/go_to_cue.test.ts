import { describe, expect, it } from "vitest";

import { planCueScroll } from "./go_to_cue";

const view = { left: 0, top: 0, width: 1000, height: 600 };

describe("the scroll that shows a cue", () => {
  it("brings the label's middle 100 px below the top when cue and label fit", () => {
    const cue = { left: 700, top: 2050, width: 120, height: 40 };
    const label = { left: 200, top: 2000, width: 60, height: 20 };
    expect(planCueScroll({ view, cue, label, anchorY: 2010 - 100 })).toEqual({ left: 0, top: 1910 });
  });

  it("keeps the label in view when the cue and its label cannot both fit", () => {
    const cue = { left: 700, top: 3000, width: 120, height: 40 };
    const label = { left: 200, top: 2000, width: 60, height: 20 };
    expect(planCueScroll({ view, cue, label, anchorY: 1910 }).top).toBe(1910);
  });

  it("moves the view down just enough that a low cue shows below its label", () => {
    const cue = { left: 700, top: 2500, width: 120, height: 40 };
    const label = { left: 200, top: 2000, width: 60, height: 20 };
    expect(planCueScroll({ view, cue, label, anchorY: 1910 }).top).toBe(2540 - 600);
  });

  it("scrolls sideways only as far as needed to show a cue without a label", () => {
    const cue = { left: 1100, top: 100, width: 150, height: 40 };
    expect(planCueScroll({ view, cue, anchorY: 20 }).left).toBe(250);
  });
});

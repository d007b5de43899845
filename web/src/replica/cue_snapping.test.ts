import { describe, expect, it } from "vitest";

import { edgeScrollStep, limitDraggedCue, snapDraggedCue } from "./cue_snapping";

const dragged = { left: 100, middle: 200, width: 80, height: 40 };
const candidates = [
  { cueId: "near", left: 110, middle: 210 },
  { cueId: "far", left: 300, middle: 500 },
];

describe("snapping a dragged cue", () => {
  it.each([
    ["both axes", true, true, new Set<string>(), undefined, { dx: 10, dy: 10, guideX: 110, guideY: 210 }],
    ["horizontal off", false, true, new Set<string>(), undefined, { dx: 0, dy: 10, guideY: 210 }],
    ["vertical off, not linked", true, false, new Set<string>(), undefined, { dx: 10, dy: 0, guideX: 110 }],
    ["vertical off, linked", true, false, new Set(["near"]), undefined, { dx: 10, dy: 10, guideX: 110, guideY: 210 }],
    ["its destination nearer", false, false, new Set<string>(), 195, { dx: 0, dy: -5, guideY: 195 }],
  ])("with %s", (_, horizontal, vertical, group, destinationY, snap) => {
    expect(snapDraggedCue({ dragged, candidates, horizontal, vertical, group, destinationY })).toEqual(snap);
  });

  it("does not snap beyond 15 px", () => {
    expect(snapDraggedCue({ dragged: { ...dragged, left: 130, middle: 230 }, candidates, horizontal: true, vertical: true, group: new Set() })).toEqual({ dx: 0, dy: 0 });
  });

  it("keeps the cue's middle between the first page's top and the last page's bottom, and its body on the page", () => {
    const limits = { top: 0, bottom: 1000, left: 50, right: 400 };
    expect(limitDraggedCue({ ...dragged, middle: 5 }, limits)).toEqual({ dx: 0, dy: 15 });
    expect(limitDraggedCue({ ...dragged, left: 360 }, limits)).toEqual({ dx: -40, dy: 0 });
    expect(limitDraggedCue({ ...dragged, left: 10, middle: 995 }, limits)).toEqual({ dx: 40, dy: -15 });
  });

  it.each([
    [{ x: 500, y: 300 }, { dx: 0, dy: 0 }],
    [{ x: 0, y: 300 }, { dx: -12, dy: 0 }],
    [{ x: 999, y: 300 }, { dx: 11, dy: 0 }],
    [{ x: 500, y: 0 }, { dx: 0, dy: -12 }],
    [{ x: 500, y: 540 }, { dx: 0, dy: 6 }],
    [{ x: 0, y: 700 }, { dx: 0, dy: 12 }],
  ])("scrolls the view near its edges: pointer %j", (pointer, step) => {
    expect(edgeScrollStep(pointer, { width: 1000, height: 600 })).toEqual(step);
  });
});

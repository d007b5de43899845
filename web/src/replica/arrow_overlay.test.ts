import { describe, expect, it } from "vitest";

import { planArrowOverlay, type ArrowGeometry, type OverlayInput } from "./arrow_overlay";
import { overlayStats } from "./arrow_paths";
import type { CategoryView } from "./links";
import { cue } from "./testing/builders";

const categories: CategoryView[] = [
  { id: "red", color: "#f00", visible: true, visibility: "visible", settings: {} },
  { id: "quiet", color: "#0f0", visible: true, visibility: "visible", settings: { arrowsHidden: true } },
  { id: "hidden", color: "#00f", visible: false, visibility: "hidden", settings: {} },
];

// Markers at x = 100 per cue index, pages 1000 px tall stacked from 0, 600 px wide.
const geometry = (laidOutPages = [1, 2, 3]): ArrowGeometry => ({
  markerStart: (id) => ({ x: 100, y: id.charCodeAt(0) }),
  markerEnd: (id) => ({ x: 150, y: id.charCodeAt(0) }),
  destinationMarker: (id) => ({ x: 400, y: id.charCodeAt(0) + 1 }),
  storedPosition: (c) => ({ x: c.cuePosition.x, y: 1000 - c.cuePosition.y }),
  pagePoint: (p) => (laidOutPages.includes(p.page) ? { x: p.x, y: (p.page - 1) * 1000 + 1000 - p.y } : undefined),
  pageBox: (page) => (laidOutPages.includes(page) ? { left: 0, width: 600 } : undefined),
  firesWithLabelLeft: () => 90,
});

const toPage = (page = 1) => ({ pagePosition: { x: 300, y: 500, page }, highlightPosition: null });

function plan(overrides: Partial<OverlayInput>) {
  return planArrowOverlay({ cues: [], categories, standbyStates: {}, viewMode: "editMode", geometry: geometry(), ...overrides });
}

describe("destination arrow overlay", () => {
  it("draws a page destination from the stored position through a trunk in the page's right tenth", () => {
    const [arrow] = plan({ cues: [cue("a", { cueCategory: "red", cuePosition: { x: 50, y: 900, page: 1 }, cueDestination: toPage() })] });
    expect(arrow).toMatchObject({ color: "#f00", width: 2, opacity: 1 });
    const [, sx, sy, t] = /^M (\S+) (\S+) L (\S+)/.exec((arrow as { d: string }).d)!.map(Number);
    expect([sx, sy]).toEqual([50, 100]);
    expect(t).toBeGreaterThanOrEqual(540);
    expect((arrow as { d: string }).d.endsWith("L 300 500")).toBe(true);
  });

  it("draws a cue link between the markers at double width, its trunk left of the label", () => {
    const cues = [cue("a", { cueCategory: "red", cueDestination: { cueId: "b" } }), cue("b", { cueCategory: "red" })];
    expect(plan({ cues })).toEqual([{ cueId: "a", d: "M 100 97 L 78 97 L 78 98 L 150 98", color: "#f00", width: 4, opacity: 1 }]);
  });

  it("an arrow through a hidden cue ends at that cue's destination marker", () => {
    const cues = [cue("a", { cueCategory: "red", cueDestination: { cueId: "h" } }), cue("h", { cueCategory: "hidden", cueDestination: toPage() })];
    const [a, h] = plan({ cues });
    expect((a as { d: string }).d).toMatch(/^M 100 97 .* L 400 105$/);
    expect(h).toEqual({ cueId: "h", hidden: "hidden-category" });
  });

  it.each([
    { name: "a category that hides arrows hides page arrows", cat: "quiet", dest: toPage(), reason: "arrows-hidden" },
    { name: "but not cue links", cat: "quiet", dest: { cueId: "b" }, reason: undefined },
    { name: "a destination on another page is drawn", cat: "red", dest: toPage(3), reason: undefined },
    { name: "a destination page that is not laid out", cat: "red", dest: toPage(7), reason: "missing-destination-position" },
    { name: "a link to a missing cue", cat: "red", dest: { cueId: "zz" }, reason: "missing-destination-point" },
  ])("$name: $reason", ({ cat, dest, reason }) => {
    const [arrow] = plan({ cues: [cue("a", { cueCategory: cat, cueDestination: dest }), cue("b", { cueCategory: "red" })] });
    expect(arrow?.hidden).toBe(reason);
  });

  it.each([
    { mode: "performanceMode", states: { a: "complete" }, opacity: 0.5 },
    { mode: "editMode", states: { a: "complete" }, opacity: 1 },
    { mode: "performanceMode", states: {}, opacity: 1 },
  ])("in $mode with $states the arrow's opacity is $opacity", ({ mode, states, opacity }) => {
    const [arrow] = plan({ cues: [cue("a", { cueCategory: "red", cueDestination: toPage() })], viewMode: mode, standbyStates: states });
    expect(arrow).toMatchObject({ opacity });
  });

  it("dragged cues start at their markers and, with Shift, their ends follow the pointer", () => {
    const [arrow] = plan({
      cues: [cue("a", { cueCategory: "red", cueDestination: toPage() })],
      dragged: new Set(["a"]),
      dragOffset: { x: 10, y: -20 },
    });
    expect((arrow as { d: string }).d).toMatch(/^M 100 97 .* L 310 480$/);
  });

  it("the arrow being placed waits for a page, then follows the pointer or targets a cue at double width", () => {
    const cues = [cue("a", { cueCategory: "red" }), cue("b", { cueCategory: "red" })];
    expect(plan({ cues, placing: { cueId: "a" } })).toEqual([{ cueId: "a", hidden: "waiting-for-page" }]);
    expect(plan({ cues, placing: { cueId: "a", pointer: { x: 300, y: 40 } } })[0]).toMatchObject({ width: 2 });
    expect(plan({ cues, placing: { cueId: "a", targetCueId: "b" } })[0]).toMatchObject({ width: 4 });
  });

  it("counts visible arrows, paths and hidden reasons", () => {
    expect(overlayStats([undefined, "hidden-category", "hidden-category", undefined])).toEqual({
      visible: 2,
      paths: 4,
      hidden: JSON.stringify({ "hidden-category": 2 }),
    });
  });
});

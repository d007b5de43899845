import { describe, expect, it } from "vitest";

import { ADD_WIDGET_MENU, catalogueEntry, widgetKind } from "./catalogue";
import { edgesOf, keepInside, positionAfterMove, readPosition, readSize, resized } from "./layout_rules";

const page = { width: 1000, height: 600 };

describe("widget positions", () => {
  it.each([
    { position: { x: 20, y: 30, horizontalAnchor: "left", verticalAnchor: "top" }, edges: { left: 20, top: 30 } },
    { position: { x: 220, y: 130, horizontalAnchor: "right", verticalAnchor: "bottom" }, edges: { left: 780, top: 470 } },
    { position: { x: "7", y: null, horizontalAnchor: "middle" }, edges: { left: 0, top: 0 }, why: "unreadable values read as the top left" },
  ])("$position sits at $edges", ({ position, edges }) => {
    expect(edgesOf(readPosition(position), page)).toEqual(edges);
  });

  it.each([
    { left: 100, top: 100, position: { x: 100, y: 100, horizontalAnchor: "left", verticalAnchor: "top" } },
    { left: 500, top: 299, position: { x: 500, y: 299, horizontalAnchor: "right", verticalAnchor: "top" }, why: "exactly half the width anchors right" },
    { left: 800, top: 450, position: { x: 200, y: 150, horizontalAnchor: "right", verticalAnchor: "bottom" } },
  ])("dropped at ($left, $top): $position", ({ left, top, position }) => {
    expect(positionAfterMove(left, top, page)).toEqual(position);
  });

  it("a widget dropped bottom right keeps its distance to those edges when the page grows", () => {
    const stored = positionAfterMove(800, 450, page);
    expect(edgesOf(stored, { width: 1400, height: 900 })).toEqual({ left: 1200, top: 750 });
  });

  it("moves and resizes stay inside the canvas and above the minimum size", () => {
    const canvas = { width: 800, height: 500 };
    expect(keepInside({ left: 790, top: -5, width: 150, height: 60 }, canvas)).toEqual({ left: 650, top: 0, width: 150, height: 60 });
    const rect = { left: 600, top: 300, width: 150, height: 60 };
    expect(resized(rect, -400, -400, { width: 150, height: 60 }, canvas)).toEqual(rect);
    expect(resized(rect, 500, 500, { width: 150, height: 60 }, canvas)).toEqual({ ...rect, width: 200, height: 200 });
    expect(readSize({ width: 10, height: 400 }, { width: 150, height: 60 })).toEqual({ width: 150, height: 400 });
  });
});

describe("the widget catalogue", () => {
  it.each([
    { type: "goButtonPair", kind: "goButtonPair", label: "Go Button Pair", resizeable: true, size: [150, 120] },
    { type: "digitalClock", kind: "digitalClock", label: "Digital Clock", resizeable: false, size: [115, 60] },
    { type: { stopwatch: { timerId: "t" } }, kind: "stopwatch", label: "Stopwatch", resizeable: false, size: [220, 100] },
    { type: { oscLog: { mode: "outgoing" } }, kind: "oscLog", label: "Outgoing OSC Log", resizeable: true, size: [400, 300] },
    { type: { oscLog: { mode: "sideways" } }, kind: "oscLog", label: "OSC Log", resizeable: true, size: [400, 300] },
    { type: "collaborationUsers", kind: "collaborationUsers", label: "Collaboration Users", resizeable: true, size: [220, 160] },
    { type: "jukebox", kind: "unknown", label: "Unknown Widget", resizeable: false, size: [150, 60] },
    { type: { stopwatch: 3 }, kind: "unknown", label: "Unknown Widget", resizeable: false, size: [150, 60] },
  ])("$type: $label", ({ type, kind, label, resizeable, size }) => {
    expect(widgetKind(type)).toBe(kind);
    expect(catalogueEntry(type)).toEqual({ label, resizeable, minimumSize: { width: size[0], height: size[1] } });
  });

  it("offers every kind but the collaboration users in the Add Widget menu", () => {
    const offered = ADD_WIDGET_MENU.flatMap((entry) => ("group" in entry ? entry.types : [entry.type])).map(widgetKind);
    expect(offered).not.toContain("collaborationUsers");
    expect(new Set(offered).size).toBe(15);
  });
});

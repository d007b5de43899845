// The table view's rules: fitting and resizing columns, zoom steps,
// following the performance selection, row clicks and where a dropped cue goes.
import { describe, expect, it } from "vitest";

import { cueOrder } from "../cue_order";
import { markersOverlap } from "../warnings/warning_rules";
import {
  EDIT_COLUMNS,
  PERFORMANCE_COLUMNS,
  fitColumnWidths,
  resizeColumnWidths,
  sameStoredWidths,
  storedWidthsAfterResize,
  tableZoomIn,
  tableZoomOut,
} from "./columns";
import { tableFollowOffset } from "./follow";
import { tableInsertionPlacement, type PlacedCue } from "./insertion_placement";
import { tableRowClickSelection } from "./row_click";

const sum = (values: number[]) => values.reduce((a, b) => a + b, 0);
const widthsById = (widths: number[]) => Object.fromEntries(EDIT_COLUMNS.map((c, i) => [c.id, widths[i]]));

describe("column widths", () => {
  it("share spare room between the flexible columns when nothing is stored", () => {
    expect(fitColumnWidths(EDIT_COLUMNS, {}, 1000)).toEqual([70, 90, 80, 255, 255, 50, 100, 50, 50]);
  });

  it("give what a stored width leaves over to the column with slack", () => {
    const widths = widthsById(fitColumnWidths(EDIT_COLUMNS, { cueNotes: 300 }, 1000));
    expect(widths.cueNotes).toBe(410);
    expect(widths.cueDescription).toBe(100);
  });

  it.each([
    ["edit", EDIT_COLUMNS, 690],
    ["performance", PERFORMANCE_COLUMNS, 770],
  ] as const)("in a %s view narrower than the minimums (%i) keep the minimums", (_, columns, minimum) => {
    expect(sum(fitColumnWidths(columns, {}, minimum - 1))).toBe(minimum);
    expect(fitColumnWidths(columns, { cueNotes: 500 }, 0)).toEqual(columns.map((c) => c.minWidth));
  });

  it("shrink stored widths by their slack to fit, never below a minimum, always to the whole width", () => {
    const stored = { cueNotes: 600, cueDescription: 300, cueExtensions: 200 };
    for (const width of [700, 913, 1000, 1337.6, 2400]) {
      const widths = fitColumnWidths(EDIT_COLUMNS, stored, width);
      expect(sum(widths)).toBe(Math.round(width));
      widths.forEach((w, i) => expect(w).toBeGreaterThanOrEqual(EDIT_COLUMNS[i]!.minWidth));
    }
  });

  it("a divider moved right takes only from columns right of it, in order, down to their minimums", () => {
    const start = fitColumnWidths(EDIT_COLUMNS, {}, 1000);
    // Every column right of "cueNumber" at its minimum except the flexible ones.
    const atMinimum = EDIT_COLUMNS.map((c) => c.minWidth);
    expect(resizeColumnWidths(EDIT_COLUMNS, atMinimum, 2, 50)).toEqual(atMinimum);
    const grown = resizeColumnWidths(EDIT_COLUMNS, start, 2, 200);
    expect(widthsById(grown)).toMatchObject({ cueNumber: 280, cueNotes: 100, cueDescription: 210 });
    expect(sum(grown)).toBe(1000);
  });

  it("a divider moved left takes from its own column, then leftwards", () => {
    const start = EDIT_COLUMNS.map((c) => c.minWidth);
    start[1]! += 40;
    start[2]! += 30;
    const widths = widthsById(resizeColumnWidths(EDIT_COLUMNS, start, 2, -50));
    expect(widths).toMatchObject({ cueType: 110, cueNumber: 80, cueNotes: 150 });
  });

  it("ignores the last column's edge and a rounded movement of 0", () => {
    const start = fitColumnWidths(EDIT_COLUMNS, {}, 1000);
    expect(resizeColumnWidths(EDIT_COLUMNS, start, 8, 40)).toEqual(start);
    expect(resizeColumnWidths(EDIT_COLUMNS, start, 3, 0.4)).toEqual(start);
  });

  it("stores every column of the mode and keeps the other mode's widths", () => {
    const stored = storedWidthsAfterResize({ executeCues: 90, junk: "x" }, EDIT_COLUMNS, EDIT_COLUMNS.map((c) => c.minWidth));
    expect(stored.executeCues).toBe(90);
    expect(stored.select).toBe(70);
    expect("junk" in stored).toBe(false);
    expect(sameStoredWidths(stored, { ...stored })).toBe(true);
    expect(sameStoredWidths(stored, { ...stored, select: 71 })).toBe(false);
  });

  it("steps the zoom by 0.05 within 0.8 to 1", () => {
    expect(tableZoomIn(0.98)).toBe(1);
    expect(tableZoomOut(0.82)).toBe(0.8);
    expect(tableZoomOut(0.9)).toBe(0.85);
  });
});

describe("following the performance selection", () => {
  const rowIds = Array.from({ length: 100 }, (_, i) => `c${i}`);
  const base = { rowIds, rowHeight: 48, bandHeight: 480, jumpPosition: 0 };
  const offset = (mode: string, selected: string[], scrollTop: number, jumpPosition = 0) =>
    tableFollowOffset({ ...base, mode, selected, scrollTop, jumpPosition });

  it.each([
    ["manualScrolling never moves", "manualScrolling", ["c50"], 0, 0, undefined],
    ["alwaysFollow puts the row at the jump position", "alwaysFollow", ["c20"], 0, 0.5, 20 * 48 - 0.5 * 432],
    ["alwaysFollow never goes above 0", "alwaysFollow", ["c1"], 300, 1, 0],
    ["jumpWhenOffScreen stays while the row shows", "jumpWhenOffScreen", ["c3"], 0, 0, undefined],
    ["jumpWhenOffScreen jumps off screen", "jumpWhenOffScreen", ["c40"], 0, 0, 40 * 48],
    ["jumpWhenOffScreen jumps from the last line", "jumpWhenOffScreen", ["c9"], 0, 0, 9 * 48],
    ["pageByPage turns when the row is off screen", "pageByPage", ["c40", "c30"], 0, 0, 30 * 48],
    ["pageByPage scrolls a view height from the last line", "pageByPage", ["c9"], 0, 0, 480],
    ["pageByPage stays otherwise", "pageByPage", ["c5"], 0, 0, undefined],
    ["a cue without a row is not followed", "alwaysFollow", ["gone"], 0, 0, undefined],
  ] as const)("%s", (_, mode, selected, scrollTop, jump, expected) => {
    expect(offset(mode, [...selected], scrollTop, jump)).toBe(expected);
  });

  it("keeps several selected rows in view when they fit", () => {
    // Jumping c12 to the top would hide c4; the offset stops at c4's top.
    expect(offset("alwaysFollow", ["c4", "c12"], 0, 0)).toBe(4 * 48);
  });
});

describe("row clicks outside edit mode", () => {
  const rows = ["a", "b", "c", "d", "e"];
  it.each([
    ["a plain click selects only the row", ["b"], "d", {}, ["d"]],
    ["a click on a selected row clears the selection", ["b", "d"], "d", {}, []],
    ["Command on a selected row removes only it", ["b", "d"], "d", { command: true }, ["b"]],
    ["Command on another row appends it", ["b"], "d", { command: true }, ["b", "d"]],
    ["Shift adds the range from the last selected", ["e", "b"], "d", { shift: true }, ["e", "b", "c", "d"]],
    ["Shift without a selected row selects the row", ["gone"], "c", { shift: true }, ["c"]],
  ] as const)("%s", (_, selected, clicked, modifiers, expected) => {
    expect(tableRowClickSelection(rows, [...selected], clicked, { shift: false, command: false, ...modifiers })).toEqual(expected);
  });
});

describe("where a dropped cue goes", () => {
  const metrics = { heights: [842, 842, 842], widths: [595, 595, 595] };
  const cue = (id: string, x: number, y: number, page = 1): PlacedCue => ({ id, cuePosition: { x, y, page } });
  const orderWith = (cues: PlacedCue[], placement: { position: unknown; shifts: { cueId: string; position: unknown }[] }) => {
    const moved = cues.map((c) => ({ ...c, cuePosition: placement.shifts.find((s) => s.cueId === c.id)?.position ?? c.cuePosition }));
    const all = [...moved, { id: "new", cuePosition: placement.position }];
    return { order: cueOrder(all).map((i) => all[i]!.id), all };
  };

  it("goes to the top of page 1 on an empty show, and nowhere without page sizes", () => {
    expect(tableInsertionPlacement({ position: "end" }, [], 1, metrics)).toEqual({ position: { x: 0, y: 842, page: 1 }, shifts: [] });
    expect(tableInsertionPlacement(null, [], 1, { heights: [], widths: [] })).toBeUndefined();
  });

  it("after the only cue: at x 0, 60 points below it, nothing moved", () => {
    expect(tableInsertionPlacement({ position: "after", cueId: "a" }, [cue("a", 40, 700)], 1, metrics)).toEqual({
      position: { x: 0, y: 640, page: 1 },
      shifts: [],
    });
  });

  it("on the header: before the first cue; below the rows: after the last", () => {
    const cues = [cue("a", 0, 700), cue("b", 0, 500), cue("c", 0, 300, 2)];
    const start = tableInsertionPlacement({ position: "start" }, cues, 1, metrics)!;
    expect(orderWith(cues, start).order).toEqual(["new", "a", "b", "c"]);
    const end = tableInsertionPlacement({ position: "end" }, cues, 1, metrics)!;
    expect(orderWith(cues, end).order).toEqual(["a", "b", "c", "new"]);
    expect(tableInsertionPlacement({ position: "before", cueId: "missing" }, cues, 1, metrics)).toBeUndefined();
  });

  it("between two rows of a full grid moves later cues aside and keeps the order", () => {
    // Three columns of cues 40 points apart: no free place after the first row.
    const cues = [0, 1, 2, 3].flatMap((row) => [0, 220, 440].map((x, col) => cue(`r${row}c${col}`, x, 700 - row * 40)));
    const placement = tableInsertionPlacement({ position: "after", cueId: "r0c2" }, cues, 1, metrics)!;
    expect(placement.shifts.length).toBeGreaterThan(0);
    const { order, all } = orderWith(cues, placement);
    // The cues before it stay before it; every later cue stays after it.
    expect(order.slice(0, 4)).toEqual(["r0c0", "r0c1", "r0c2", "new"]);
    expect(new Set(order.slice(4))).toEqual(new Set(cues.slice(3).map((c) => c.id)));
    // Nothing on the page covers anything else any more.
    const positions = all.map((c) => c.cuePosition as { x: number; y: number; page: number });
    for (let i = 0; i < positions.length; i++)
      for (let j = i + 1; j < positions.length; j++) expect(markersOverlap(positions[i]!, positions[j]!, 1), `${all[i]!.id} ${all[j]!.id}`).toBe(false);
  });
});

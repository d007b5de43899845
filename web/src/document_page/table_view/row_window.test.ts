// Which rows the table draws while scrolling: the view plus a margin, moved
// only once the margin runs short.
import { describe, expect, it } from "vitest";

import { MIN_OVERSCAN_ROWS, OVERSCAN_ROWS, nextRowWindow, rowWindow } from "./use_row_window";

const ROW = 40;
const VIEW = 400; // ten rows

describe("row window", () => {
  it.each([
    ["at the top", 0, 100, { first: 0, end: 10 + OVERSCAN_ROWS }],
    ["in the middle", 50 * ROW, 100, { first: 50 - OVERSCAN_ROWS, end: 60 + OVERSCAN_ROWS }],
    ["at the end", 90 * ROW, 100, { first: 90 - OVERSCAN_ROWS, end: 100 }],
    ["with fewer rows than the view", 0, 3, { first: 0, end: 3 }],
    ["with no rows", 0, 0, { first: 0, end: 0 }],
  ])("covers the view and its margin %s", (_, top, count, expected) => {
    expect(rowWindow(top, VIEW, ROW, count)).toEqual(expected);
  });

  it("keeps its rows while the margin lasts, then centres on the view again", () => {
    let window = rowWindow(0, VIEW, ROW, 100);
    const windows = [window];
    for (let top = ROW; top <= 20 * ROW; top += ROW) {
      const next = nextRowWindow(window, top, VIEW, ROW, 100);
      if (next !== window) windows.push(next);
      // The view and the smallest margin are always drawn.
      const view = rowWindow(top, VIEW, ROW, 100, MIN_OVERSCAN_ROWS);
      expect(next.first).toBeLessThanOrEqual(view.first);
      expect(next.end).toBeGreaterThanOrEqual(view.end);
      window = next;
    }
    // Twenty rows scrolled one at a time move the window far fewer times.
    expect(windows.length).toBeLessThanOrEqual(6);
  });

  it("moves at once when the view jumps or the rows shrink below it", () => {
    const window = rowWindow(0, VIEW, ROW, 100);
    expect(nextRowWindow(window, 80 * ROW, VIEW, ROW, 100)).toEqual(rowWindow(80 * ROW, VIEW, ROW, 100));
    expect(nextRowWindow(window, 0, VIEW, ROW, 5)).toEqual({ first: 0, end: 5 });
  });
});

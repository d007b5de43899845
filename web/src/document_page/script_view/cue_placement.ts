// Where a cue sits on its cue page, in page pixels (pixels at zoom 1, y down
// from the top): its left edge at x, its vertical centre at y.
import { PAGE_TO_SCREEN } from "../../replica/constants";
import { isFiniteNumber, isObject } from "../../replica/json";
import type { Cue } from "../../replica/types";

export function cuePagePixels(cue: Cue, pageHeightPoints: number): { left: number; top: number } | undefined {
  const position = cue.cuePosition as unknown;
  if (!isObject(position) || !isFiniteNumber(position.x) || !isFiniteNumber(position.y)) return undefined;
  return { left: position.x * PAGE_TO_SCREEN, top: (pageHeightPoints - position.y) * PAGE_TO_SCREEN };
}

// A body wider than the room right of `left` moves left just enough, never past 0.
export function shiftIntoPage(left: number, drawnWidth: number, pageWidth: number): number {
  if (left + drawnWidth <= pageWidth) return left;
  return Math.max(0, pageWidth - drawnWidth);
}

interface PendingPlace {
  left: number;
  scale: number;
  pageWidth: number;
}

const pending = new Map<HTMLElement, PendingPlace>();

// Keeps a drawn cue inside its page's width. Every cue drawn in one commit
// asks, and all are measured before any is moved (in a microtask, so before
// the browser paints), which costs the page one layout instead of one per cue.
export function keepInsidePage(element: HTMLElement, place: PendingPlace): void {
  if (pending.size === 0) queueMicrotask(placePending);
  pending.set(element, place);
}

function placePending(): void {
  const entries = [...pending];
  pending.clear();
  const widths = entries.map(([element]) => element.offsetWidth);
  entries.forEach(([element, { left, scale, pageWidth }], i) => {
    element.style.left = `${shiftIntoPage(left, widths[i]! * scale, pageWidth)}px`;
  });
}

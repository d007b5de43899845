// The order the cue list is kept in: by page, then down the page (page
// coordinates grow upwards, so the larger y comes first), and cues at about
// the same height from left to right.
import { isFiniteNumber, isObject } from "./json";

// Cues whose heights differ by at most this many page units count as one row.
export const SAME_ROW_TOLERANCE = 15;

interface Positioned {
  cuePosition?: unknown;
}

function pageOf(cue: Positioned): number {
  const position = cue.cuePosition;
  return isObject(position) && isFiniteNumber(position.page) ? position.page : Number.POSITIVE_INFINITY;
}

function coordinate(cue: Positioned, axis: "x" | "y"): number {
  const position = cue.cuePosition;
  return isObject(position) && isFiniteNumber(position[axis]) ? (position[axis] as number) : 0;
}

export function compareCueOrder(a: Positioned, b: Positioned): number {
  const pageA = pageOf(a);
  const pageB = pageOf(b);
  if (pageA !== pageB) return pageA < pageB ? -1 : 1;
  const ya = coordinate(a, "y");
  const yb = coordinate(b, "y");
  if (Math.abs(ya - yb) <= SAME_ROW_TOLERANCE) return coordinate(a, "x") - coordinate(b, "x");
  return yb - ya;
}

// Sorts in place (stable) and returns the list.
export function sortCues<T extends Positioned>(cues: T[]): T[] {
  return cues.sort(compareCueOrder);
}

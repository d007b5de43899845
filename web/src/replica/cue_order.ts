// The order the cue list is kept in: the shared library's comparison and sort
// (src-common transforms/show_state/cue_order.hpp), written again here; both
// are checked against tests/cases/cue_order.json.
// 1. The lower page first; a cue without a position or whose page is not a
//    finite number comes after every cue that has one.
// 2. On one page, when the heights differ by more than 15 points the larger
//    y (higher on the page: y grows upwards) comes first.
// 3. Otherwise the smaller x comes first; equal x compares equal. An x or y
//    that is not a finite number counts as 0.
// The tolerance makes the comparison intransitive (cues 10 apart whose x
// falls as they descend compare in a cycle), so the list is ordered by a
// bottom-up merge sort that finishes for any comparison and keeps equal cues
// in their previous order: the same loop as the core's, so both halves make
// the same order even where the comparison is inconsistent.
import { isFiniteNumber, isObject } from "./json";
import { plainOf } from "./mirror/draft";

// Cues whose heights differ by at most this many page units compare by x.
export const SAME_LINE_TOLERANCE = 15;

interface Positioned {
  cuePosition?: unknown;
}

interface Placement {
  page: number;
  x: number;
  y: number;
}

function placementOf(cue: Positioned): Placement {
  const position = cue.cuePosition;
  const number = (value: unknown, otherwise: number) => (isFiniteNumber(value) ? value : otherwise);
  if (!isObject(position)) return { page: Number.POSITIVE_INFINITY, x: 0, y: 0 };
  return { page: number(position.page, Number.POSITIVE_INFINITY), x: number(position.x, 0), y: number(position.y, 0) };
}

function comparePlacements(a: Placement, b: Placement): number {
  if (a.page !== b.page) return a.page < b.page ? -1 : 1;
  const dy = b.y - a.y;
  if (Math.abs(dy) > SAME_LINE_TOLERANCE) return a.y > b.y ? -1 : 1;
  if (a.x !== b.x) return a.x < b.x ? -1 : 1;
  return 0;
}

// Negative when `a` comes before `b`, positive when after, 0 when equal.
export function compareCueOrder(a: Positioned, b: Positioned): number {
  return comparePlacements(placementOf(a), placementOf(b));
}

// Bottom-up merge sort of the indices 0..n-1: runs of 1, 2, 4 ... merged left
// to right, an element of the right run taken only when it compares before
// the left one.
function mergeSortedIndices(n: number, compare: (a: number, b: number) => number): number[] {
  let order = Array.from({ length: n }, (_, index) => index);
  let merged = new Array<number>(n);
  for (let width = 1; width < n; width *= 2) {
    for (let low = 0; low < n; low += 2 * width) {
      const middle = Math.min(low + width, n);
      const high = Math.min(low + 2 * width, n);
      let left = low;
      let right = middle;
      let out = low;
      while (left < middle && right < high) merged[out++] = compare(order[right]!, order[left]!) < 0 ? order[right++]! : order[left++]!;
      while (left < middle) merged[out++] = order[left++]!;
      while (right < high) merged[out++] = order[right++]!;
    }
    [order, merged] = [merged, order];
  }
  return order;
}

// The cue order of `cues` as indices into it.
export function cueOrder(cues: readonly Positioned[]): number[] {
  const places = cues.map(placementOf);
  return mergeSortedIndices(places.length, (a, b) => comparePlacements(places[a]!, places[b]!));
}

// Sorts in place and returns the list; a list already in order is not
// written. The order is read from the plain list behind a draft.
export function sortCuesByPosition<T extends Positioned>(cues: T[]): T[] {
  const order = cueOrder(plainOf(cues));
  if (order.every((index, at) => index === at)) return cues;
  const sorted = order.map((index) => cues[index]!);
  cues.splice(0, cues.length, ...sorted);
  return cues;
}

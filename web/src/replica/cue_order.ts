// The order the cue list is kept in, by the same rule as the shared
// library's (src-common transforms/show_state/cue_order.hpp; both are checked
// against tests/cases/cue_order.json):
// 1. Pages ascend; a cue without a position or whose page is not a finite
//    number comes after every cue that has one.
// 2. On one page the cues form rows from the top down (page coordinates grow
//    upwards, so the larger y is higher): the highest cue not yet placed opens
//    a row, and every cue at most 15 points below it joins that row. An x or
//    y that is not a finite number counts as 0.
// 3. Rows come from the top down; within a row the smaller x comes first;
//    cues still equal keep their previous order.
// Unlike a pairwise "same row within 15" comparison, which is not transitive
// for cues chained less than 15 apart, this gives every cue one place.
import { isFiniteNumber, isObject } from "./json";
import { plainOf } from "./mirror/draft";

// Cues whose heights differ by at most this many page units share a row.
export const SAME_ROW_TOLERANCE = 15;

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

const ascending = (a: number, b: number) => (a < b ? -1 : a > b ? 1 : 0);

// The cue order of `cues` as indices into it.
export function cueOrder(cues: readonly Positioned[]): number[] {
  const places = cues.map(placementOf);
  const indices = places.map((_, index) => index);
  const downThePages = [...indices].sort(
    (a, b) => ascending(places[a]!.page, places[b]!.page) || ascending(places[b]!.y, places[a]!.y) || a - b,
  );
  const rows: number[] = new Array<number>(places.length).fill(0);
  let row = 0;
  let anchor: Placement | undefined;
  for (const index of downThePages) {
    const place = places[index]!;
    if (anchor === undefined || place.page !== anchor.page || anchor.y - place.y > SAME_ROW_TOLERANCE) {
      if (anchor !== undefined) row += 1;
      anchor = place;
    }
    rows[index] = row;
  }
  return indices.sort((a, b) => rows[a]! - rows[b]! || ascending(places[a]!.x, places[b]!.x) || a - b);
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

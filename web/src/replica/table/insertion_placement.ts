// Where a cue dropped between two table rows goes on the script: a free
// place between its neighbours in cue order, making room by moving later
// cues right or down when nothing is free. All positions are in points.
import type { CueMove } from "../actions/cues";
import { cueOrder } from "../cue_order";
import type { PageMetrics } from "../geometry";
import { isFiniteNumber, isObject } from "../json";
import type { PagePoint } from "../types";
import { MARKER_WIDTH, markerLeft, markerScale, markersOverlap } from "../warnings/warning_rules";

export type TableDropTarget = { position: "start" | "end" } | { position: "before" | "after"; cueId: string } | null;

export interface PlacedCue {
  id: string;
  cuePosition?: unknown;
}

export interface TablePlacement {
  position: PagePoint;
  shifts: CueMove[];
}

type Preference = "before" | "after";

const positionOf = (cue: PlacedCue): PagePoint | undefined => {
  const p = cue.cuePosition;
  return isObject(p) && isFiniteNumber(p.x) && isFiniteNumber(p.y) && isFiniteNumber(p.page) ? { x: p.x, y: p.y, page: p.page } : undefined;
};

interface Frame {
  cues: readonly PlacedCue[];
  scale: number;
  metrics: PageMetrics;
}

const pageSize = (frame: Frame, page: number) => ({
  width: frame.metrics.widths[page - 1] ?? 0,
  height: frame.metrics.heights[page - 1] ?? 0,
});

function clampToPage(frame: Frame, point: PagePoint): PagePoint {
  const { width, height } = pageSize(frame, point.page);
  const x = width > 0 ? Math.min(width, Math.max(0, point.x)) : Math.max(0, point.x);
  const y = height > 0 ? Math.min(height, Math.max(0, point.y)) : point.y;
  return { x, y, page: point.page };
}

// The places tried for a new cue after P and/or before N, in order of preference.
export function placementCandidates(
  frame: Frame,
  previous: PagePoint | undefined,
  next: PagePoint | undefined,
  preference: Preference,
): PagePoint[] {
  const s = frame.scale;
  const g = Math.max(60, 45 * s);
  const h = 220 * s;
  const at = (page: number, x: number, y: number) => ({ x, y, page });
  const fromTop = [20 * s, 25, 30, 40, 17];
  if (!previous && !next) {
    const height = pageSize(frame, 1).height;
    return [clampToPage(frame, at(1, 0, height > 0 ? height : 800))];
  }
  const afterP = (P: PagePoint, middle?: number) => [
    at(P.page, 0, P.y - g),
    ...(middle === undefined ? [] : [at(P.page, 0, middle)]),
    ...[0, -6, 6, -10, -16, -20, -30].map((d) => at(P.page, P.x + h, P.y + d)),
    ...(next ? fromTop.map((d) => at(P.page, 0, P.y - d)) : []),
    ...(middle === undefined ? [] : [at(P.page, h, middle)]),
  ];
  const beforeN = (N: PagePoint, middle?: number) => [
    at(N.page, 0, N.y + g),
    ...(middle === undefined ? [] : [at(N.page, 0, middle)]),
    ...[0, 6, -6, 10, 16, 20, 30].map((d) => at(N.page, N.x - h, N.y + d)),
    ...fromTop.map((d) => at(N.page, 0, N.y + d)),
  ];
  let list: PagePoint[];
  if (previous && next) {
    const middle = previous.page === next.page ? (previous.y + next.y) / 2 : undefined;
    const [a, b] = [afterP(previous, middle), beforeN(next, middle)];
    list = preference === "before" ? [...b, ...a] : [...a, ...b];
  } else if (previous) {
    list = afterP(previous);
  } else {
    list = beforeN(next!);
  }
  return list.map((point) => clampToPage(frame, point));
}

// Cue order among the cues of one page with some of them moved and a probe added.
function pageOrder(frame: Frame, page: number, moved: ReadonlyMap<string, PagePoint>, probe: PagePoint): Map<string, number> {
  const onPage: { id: string; cuePosition: PagePoint }[] = [];
  for (const cue of frame.cues) {
    const position = moved.get(cue.id) ?? positionOf(cue);
    if (position && position.page === page) onPage.push({ id: cue.id, cuePosition: position });
  }
  onPage.push({ id: PROBE, cuePosition: probe });
  return new Map(cueOrder(onPage).map((index, rank) => [onPage[index]!.id, rank]));
}

const PROBE = "\u0000new cue";

// Whether `a` comes before `b` in cue order, with the page's cues placed as `moved` says.
function before(frame: Frame, moved: ReadonlyMap<string, PagePoint>, probe: PagePoint, a: { id: string; at: PagePoint }, b: { id: string; at: PagePoint }): boolean {
  if (a.at.page !== b.at.page) return a.at.page < b.at.page;
  const order = pageOrder(frame, a.at.page, moved, probe);
  return order.get(a.id)! < order.get(b.id)!;
}

interface Neighbour {
  id: string;
  at: PagePoint;
}

function between(frame: Frame, moved: ReadonlyMap<string, PagePoint>, point: PagePoint, P?: Neighbour, N?: Neighbour): boolean {
  const probe = { id: PROBE, at: point };
  const nAt = N ? { id: N.id, at: moved.get(N.id) ?? N.at } : undefined;
  return (!P || before(frame, moved, point, P, probe)) && (!nAt || before(frame, moved, point, probe, nAt));
}

function overlapsAny(frame: Frame, point: PagePoint, others: Iterable<PagePoint>): boolean {
  const width = pageSize(frame, point.page).width;
  const box = { x: markerLeft(point.x, frame.scale, width), y: point.y };
  for (const other of others) {
    if (other.page === point.page && markersOverlap(box, { x: markerLeft(other.x, frame.scale, width), y: other.y }, frame.scale)) return true;
  }
  return false;
}

const placedPositions = (frame: Frame) => frame.cues.flatMap((cue) => positionOf(cue) ?? []);

export function firstFreePlacement(frame: Frame, candidates: readonly PagePoint[], P?: Neighbour, N?: Neighbour): PagePoint | undefined {
  const none = new Map<string, PagePoint>();
  const inBetween = candidates.filter((candidate) => between(frame, none, candidate, P, N));
  const positions = placedPositions(frame);
  return inBetween.find((candidate) => !overlapsAny(frame, candidate, positions)) ?? inBetween[0] ?? candidates[0];
}

// Makes room at C by moving later cues right or down; the moves, or undefined when it cannot.
function simulateRoom(frame: Frame, C: PagePoint, later: readonly Neighbour[], earlier: readonly Neighbour[], P?: Neighbour, N?: Neighbour): CueMove[] | undefined {
  const s = frame.scale;
  const g = Math.max(60, 45 * s);
  const h = 220 * s;
  const { width, height } = pageSize(frame, C.page);
  const moved = new Map<string, PagePoint>();
  const at = (cue: Neighbour) => moved.get(cue.id) ?? cue.at;
  const laterOnPage = later.filter((cue) => cue.at.page === C.page);
  const earlierOnPage = earlier.filter((cue) => cue.at.page === C.page).map((cue) => cue.at);
  const overlapsMovedOther = (cue: Neighbour) =>
    [...moved].some(([id, position]) => id !== cue.id && overlapsAny(frame, at(cue), [position]));

  for (let round = 0; round < 4 * frame.cues.length + 10; round++) {
    const crowded = laterOnPage.find((cue) => overlapsAny(frame, at(cue), [C]) || overlapsMovedOther(cue));
    if (!crowded) break;
    const from = at(crowded);
    const right = { ...from, x: from.x + h };
    const down = { x: 0, y: from.y - g, page: from.page };
    if ((!(width > 0) || right.x + MARKER_WIDTH * s <= width) && !overlapsAny(frame, right, earlierOnPage)) moved.set(crowded.id, right);
    else if (down.y >= 0 && (!(height > 0) || down.y <= height) && !overlapsAny(frame, down, earlierOnPage)) moved.set(crowded.id, down);
    else return undefined;
  }

  const everyone = frame.cues.flatMap((cue) => {
    const position = moved.get(cue.id) ?? positionOf(cue);
    return position ? [position] : [];
  });
  if (overlapsAny(frame, C, everyone)) return undefined;
  if (laterOnPage.some(overlapsMovedOther)) return undefined;
  if ([...moved.values()].some((position) => overlapsAny(frame, position, earlierOnPage))) return undefined;
  if (!between(frame, moved, C, P, N)) return undefined;
  const probe = { id: PROBE, at: C };
  if ([...moved].some(([id, position]) => !before(frame, moved, C, probe, { id, at: position }))) return undefined;
  // In the order of first moving, which is the order the map keeps.
  return [...moved].map(([cueId, position]) => ({ cueId, position }));
}

export function placementWithShifts(
  frame: Frame,
  sorted: readonly Neighbour[],
  preference: Preference,
  P?: Neighbour,
  N?: Neighbour,
): TablePlacement | undefined {
  if (!P && !N) return undefined;
  const split = P ? sorted.findIndex((cue) => cue.id === P.id) + 1 : 0;
  const [earlier, later] = [sorted.slice(0, split), sorted.slice(split)];
  const g = Math.max(60, 45 * frame.scale);
  const candidates = placementCandidates(frame, P?.at, N?.at, preference);
  const anchor = (P ?? N)!.at;
  const height = pageSize(frame, anchor.page).height;
  for (const k of [2, 3, 4]) {
    const y = P ? anchor.y - g * k : anchor.y + g * k;
    if (P ? y < 0 : height > 0 && y > height) break;
    if (P && height > 0 && y > height) continue;
    candidates.push({ x: 0, y, page: anchor.page });
  }
  const none = new Map<string, PagePoint>();
  for (const C of candidates) {
    if (P && !before(frame, none, C, P, { id: PROBE, at: C })) continue;
    const shifts = simulateRoom(frame, C, later, earlier, P, N);
    if (shifts) return { position: C, shifts };
  }
  return undefined;
}

// The place of a cue dropped on `target` among `cues`, or undefined.
export function tableInsertionPlacement(
  target: TableDropTarget,
  cues: readonly PlacedCue[],
  cueScale: number,
  metrics: PageMetrics,
): TablePlacement | undefined {
  const frame: Frame = { cues, scale: markerScale(cueScale), metrics };
  const sorted: Neighbour[] = cueOrder(cues).flatMap((index) => {
    const cue = cues[index]!;
    const at = positionOf(cue);
    return at ? [{ id: cue.id, at }] : [];
  });
  if (sorted.length === 0) {
    const height = pageSize(frame, 1).height;
    if (!(height > 0)) return undefined;
    const position = firstFreePlacement(frame, placementCandidates(frame, undefined, undefined, "before"));
    return position ? { position, shifts: [] } : undefined;
  }
  let P: Neighbour | undefined;
  let N: Neighbour | undefined;
  if (target && "cueId" in target) {
    const index = sorted.findIndex((cue) => cue.id === target.cueId);
    if (index < 0) return undefined;
    [P, N] = target.position === "after" ? [sorted[index], sorted[index + 1]] : [sorted[index - 1], sorted[index]];
  } else if (target?.position === "start") N = sorted[0];
  else P = sorted.at(-1);
  const fallback: Preference = P ? "after" : "before";
  const preference: Preference = target && (target.position === "before" || target.position === "after") ? target.position : fallback;
  const shifted = placementWithShifts(frame, sorted, preference, P, N);
  if (shifted) return shifted;
  const position = firstFreePlacement(frame, placementCandidates(frame, P?.at, N?.at, fallback), P, N);
  return position ? { position, shifts: [] } : undefined;
}

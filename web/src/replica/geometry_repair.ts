// Repairs cue positions and destinations that do not fit the loaded PDF:
// positions off their page or on a page it does not have, page destinations
// that cannot be drawn, and links to cues that are gone.
import { DEFAULT_CUE_HEIGHT } from "./constants";
import { clamp, clampCuePosition, markerHeight, pageGap, type PageMetrics } from "./geometry";
import { deepEqual, isFiniteNumber, isObject } from "./json";
import type { Cue, PagePoint } from "./types";

export interface CueGeometryFix {
  cueId: string;
  position: PagePoint;
  destination: unknown;
}

const knownSize = (size: number | undefined): size is number => isFiniteNumber(size) && size > 0;

function isValidPoint(value: unknown, pageCount: number): value is PagePoint {
  return (
    isObject(value) &&
    isFiniteNumber(value.x) &&
    isFiniteNumber(value.y) &&
    isFiniteNumber(value.page) &&
    Number.isInteger(value.page) &&
    value.page >= 1 &&
    value.page <= pageCount
  );
}

function insidePage(point: PagePoint, metrics: PageMetrics): boolean {
  const height = metrics.heights[point.page - 1];
  const width = metrics.widths[point.page - 1];
  if (knownSize(height) && (point.y < 0 || point.y > height)) return false;
  if (knownSize(width) && (point.x < 0 || point.x > width)) return false;
  return true;
}

function clampIntoPage(point: PagePoint, metrics: PageMetrics): PagePoint {
  const height = metrics.heights[point.page - 1];
  const width = metrics.widths[point.page - 1];
  return {
    x: knownSize(width) ? clamp(point.x, 0, width) : point.x,
    y: knownSize(height) ? clamp(point.y, 0, height) : point.y,
    page: point.page,
  };
}

export function repairPosition(position: unknown, metrics: PageMetrics, cueScale: number): PagePoint | undefined {
  const count = metrics.heights.length;
  if (isValidPoint(position, count) && insidePage(position, metrics)) return undefined;
  const raw = isObject(position) ? position : {};
  const page = isFiniteNumber(raw.page) ? clamp(Math.round(raw.page), 1, count) : 1;
  const start: PagePoint = {
    x: isFiniteNumber(raw.x) ? raw.x : 0,
    y: isFiniteNumber(raw.y) ? raw.y : 0,
    page,
  };
  const zoom = 1;
  return clampCuePosition(start, metrics, markerHeight(cueScale, DEFAULT_CUE_HEIGHT), pageGap(zoom));
}

// The destination to store instead, or undefined when it is fine as it is.
export function repairDestination(
  cueId: string,
  destination: unknown,
  metrics: PageMetrics,
  cueIds: ReadonlySet<string>,
): { value: unknown } | undefined {
  if (destination === null) return undefined;
  if (!isObject(destination)) return { value: null };
  const count = metrics.heights.length;
  if (Object.hasOwn(destination, "pagePosition")) {
    const point = destination.pagePosition;
    if (!isValidPoint(point, count)) return { value: null };
    const highlight = destination.highlightPosition;
    const repaired = {
      ...destination,
      pagePosition: clampIntoPage(point, metrics),
      highlightPosition:
        isValidPoint(highlight, count) && highlight.page === point.page ? clampIntoPage(highlight, metrics) : null,
    };
    return deepEqual(repaired, destination) ? undefined : { value: repaired };
  }
  if (Object.hasOwn(destination, "cueId")) {
    const target = destination.cueId;
    return typeof target === "string" && target !== cueId && cueIds.has(target) ? undefined : { value: null };
  }
  return { value: null };
}

// Every cue whose position or destination needs repair, with both values to store.
export function planCueGeometryRepair(cues: readonly Cue[], metrics: PageMetrics, cueScale: number): CueGeometryFix[] {
  if (metrics.heights.length === 0 || !metrics.heights.some(knownSize)) return [];
  const ids = new Set(cues.map((cue) => cue.id));
  const fixes: CueGeometryFix[] = [];
  for (const cue of cues) {
    const position = repairPosition(cue.cuePosition, metrics, cueScale);
    const destination = repairDestination(cue.id, cue.cueDestination, metrics, ids);
    if (position === undefined && destination === undefined) continue;
    fixes.push({
      cueId: cue.id,
      position: position ?? cue.cuePosition,
      destination: destination === undefined ? cue.cueDestination : destination.value,
    });
  }
  return fixes;
}

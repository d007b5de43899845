// Page coordinates (page units, y up from the bottom, pages from 1) against
// screen coordinates (pixels, y down from the top of the page), and keeping a
// cue marker inside the pages when it is moved.
import { DEFAULT_CUE_HEIGHT, PAGE_PADDING_PX, PAGE_TO_SCREEN } from "./constants";
import { isFiniteNumber } from "./json";
import type { PagePoint } from "./types";

export interface ScreenPoint {
  x: number;
  y: number;
}

export function pdfPointsToPixels(point: { x: number; y: number }, pageHeight: number, zoom = 1): ScreenPoint {
  return { x: point.x * PAGE_TO_SCREEN * zoom, y: (pageHeight - point.y) * PAGE_TO_SCREEN * zoom };
}

export function pixelsToPdfPoints(point: ScreenPoint, pageHeight: number, zoom = 1): { x: number; y: number } {
  return { x: point.x / (PAGE_TO_SCREEN * zoom), y: pageHeight - point.y / (PAGE_TO_SCREEN * zoom) };
}

export function screenOffsetToPage(dx: number, dy: number, zoom = 1): { x: number; y: number } {
  return { x: dx / (PAGE_TO_SCREEN * zoom), y: -dy / (PAGE_TO_SCREEN * zoom) };
}

// The sizes of the loaded PDF's pages in page units; 0 where not known yet.
export interface PageMetrics {
  heights: readonly number[];
  widths: readonly number[];
}

const known = (size: number | undefined): size is number => isFiniteNumber(size) && size > 0;
const sizeOf = (sizes: readonly number[], page: number) => sizes[page - 1];

export function clamp(value: number, low: number, high: number): number {
  return Math.min(Math.max(value, low), high);
}

// Vertical room between pages in page units: the viewer's padding plus borders.
export function pageGap(zoom: number): number {
  return (PAGE_PADDING_PX + 2) / (zoom * PAGE_TO_SCREEN);
}

// Moves a point that left its page (y above the top or below the bottom)
// onto the neighbouring pages, then clamps x into the page.
export function wrapAcrossPages(point: PagePoint, metrics: PageMetrics, gap: number): PagePoint {
  const count = metrics.heights.length;
  let { x, y, page } = point;
  for (let steps = 0; steps <= count && page >= 1 && page <= count; steps++) {
    const height = sizeOf(metrics.heights, page);
    if (!known(height) || y <= height) break;
    y -= height + gap;
    page -= 1;
    if (page < 1) {
      page = 1;
      y = sizeOf(metrics.heights, 1) ?? 0;
    }
  }
  for (let steps = 0; steps <= count && y < 0; steps++) {
    if (page + 1 > count) {
      page = count;
      y = 0;
      break;
    }
    const below = sizeOf(metrics.heights, page + 1);
    if (!known(below)) break;
    page += 1;
    y += below + gap;
  }
  const width = sizeOf(metrics.widths, page);
  if (known(width)) x = clamp(x, 0, width);
  return { x, y, page };
}

// Keeps a marker of height `markerHeight` (page units) inside a page. With
// every page height known, its centre moves to the nearest point at least
// half a marker inside some page; otherwise only the cue's own page is used.
export function clampCuePosition(point: PagePoint, metrics: PageMetrics, markerHeight: number, gap: number): PagePoint {
  const count = metrics.heights.length;
  if (count === 0) return point;
  const half = markerHeight / 2;
  const allKnown = metrics.heights.every((height) => known(height) && height >= markerHeight);
  if (allKnown) return placeInStackedPages(point, metrics, half, gap);
  const page = clamp(Math.round(point.page), 1, count);
  const height = sizeOf(metrics.heights, page);
  if (!known(height)) return { ...point, page };
  const y = markerHeight > height ? clamp(point.y, 0, height) : clamp(point.y, half, height - half);
  const width = sizeOf(metrics.widths, page);
  return { x: known(width) ? clamp(point.x, 0, width) : point.x, y, page };
}

function placeInStackedPages(point: PagePoint, metrics: PageMetrics, half: number, gap: number): PagePoint {
  const heights = metrics.heights;
  const tops: number[] = [];
  let top = 0;
  for (const height of heights) {
    tops.push(top);
    top += height + gap;
  }
  const page = clamp(Math.round(point.page), 1, heights.length);
  const down = tops[page - 1]! + (heights[page - 1]! - point.y);
  let best = { distance: Number.POSITIVE_INFINITY, page, down };
  heights.forEach((height, index) => {
    const low = tops[index]! + half;
    const high = tops[index]! + height - half;
    const nearest = clamp(down, low, high);
    const distance = Math.abs(nearest - down);
    if (distance < best.distance) best = { distance, page: index + 1, down: nearest };
  });
  const height = heights[best.page - 1]!;
  const y = clamp(height - (best.down - tops[best.page - 1]!), 0, height);
  const width = sizeOf(metrics.widths, best.page);
  return { x: known(width) ? clamp(point.x, 0, width) : point.x, y, page: best.page };
}

// The marker height in page units for a cue of `cueHeight` pixels at the show's cue scale.
export function markerHeight(cueScale: number, cueHeight = DEFAULT_CUE_HEIGHT): number {
  return (cueHeight * cueScale) / PAGE_TO_SCREEN;
}

// A value lies between two others when it equals one of them or lies strictly between them.
export function isBetween(value: number, a: number, b: number): boolean {
  return value === a || value === b || (value > Math.min(a, b) && value < Math.max(a, b));
}

export interface LineBox {
  left: number;
  top: number;
  width: number;
  height: number;
  vertical: boolean;
}

// The box a straight line of the given stroke width covers.
export function lineBox(from: ScreenPoint, to: ScreenPoint, stroke: number): LineBox {
  const vertical = Math.abs(from.x - to.x) < 0.5;
  const horizontalLength = vertical ? 0 : Math.abs(to.x - from.x);
  return {
    left: Math.min(from.x, to.x) - stroke / 2,
    top: Math.min(from.y, to.y) - stroke / 2,
    width: horizontalLength + stroke,
    height: Math.abs(to.y - from.y) + stroke,
    vertical,
  };
}

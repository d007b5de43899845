// Where a widget sits: its stored position is anchored to the left or right
// and the top or bottom edge of the page (the browser window's inner size),
// so that widgets near the right or bottom keep their distance to those
// edges when the window changes size. Pure rules; the frame measures.
import { isFiniteNumber, isObject } from "../../replica/json";
import type { WidgetInstance } from "../../replica/types";

export type WidgetPosition = WidgetInstance["position"];
export type WidgetSize = WidgetInstance["size"];

export interface Extent {
  width: number;
  height: number;
}

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const number = (value: unknown, fallback = 0) => (isFiniteNumber(value) ? value : fallback);

export function readPosition(value: unknown): WidgetPosition {
  const position = isObject(value) ? value : {};
  return {
    x: number(position.x),
    y: number(position.y),
    horizontalAnchor: position.horizontalAnchor === "right" ? "right" : "left",
    verticalAnchor: position.verticalAnchor === "bottom" ? "bottom" : "top",
  };
}

export function readSize(value: unknown, minimum: Extent): WidgetSize {
  const size = isObject(value) ? value : {};
  return {
    width: Math.max(minimum.width, number(size.width, minimum.width)),
    height: Math.max(minimum.height, number(size.height, minimum.height)),
  };
}

// The widget's left and top edges in the canvas.
export function edgesOf(position: WidgetPosition, page: Extent): { left: number; top: number } {
  return {
    left: position.horizontalAnchor === "right" ? page.width - position.x : position.x,
    top: position.verticalAnchor === "bottom" ? page.height - position.y : position.y,
  };
}

// After a move: anchored to the nearer half's edges.
export function positionAfterMove(left: number, top: number, page: Extent): WidgetPosition {
  const right = left >= page.width / 2;
  const bottom = top >= page.height / 2;
  return {
    x: right ? page.width - left : left,
    y: bottom ? page.height - top : top,
    horizontalAnchor: right ? "right" : "left",
    verticalAnchor: bottom ? "bottom" : "top",
  };
}

// Keeps a rectangle inside the canvas (its top left wins when it cannot fit).
export function keepInside(rect: Rect, canvas: Extent): Rect {
  return {
    ...rect,
    left: Math.max(0, Math.min(rect.left, canvas.width - rect.width)),
    top: Math.max(0, Math.min(rect.top, canvas.height - rect.height)),
  };
}

// A resize from the right edge, the bottom edge or the corner: never below the minimum, never past the canvas.
export function resized(rect: Rect, dx: number, dy: number, minimum: Extent, canvas: Extent): Rect {
  const width = Math.min(Math.max(minimum.width, rect.width + dx), Math.max(minimum.width, canvas.width - rect.left));
  const height = Math.min(Math.max(minimum.height, rect.height + dy), Math.max(minimum.height, canvas.height - rect.top));
  return { ...rect, width, height };
}

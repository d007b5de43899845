// What a cue's "cueDestination" holds: a point on a page, a link to another
// cue, or nothing usable.
import { isObject } from "./json";
import type { PageDestination, PagePoint } from "./types";

export function linkedCueId(destination: unknown): string | undefined {
  return isObject(destination) && typeof destination.cueId === "string" ? destination.cueId : undefined;
}

export function isPagePoint(value: unknown): value is PagePoint {
  return isObject(value) && typeof value.x === "number" && typeof value.y === "number" && typeof value.page === "number";
}

export function pageDestination(destination: unknown): PageDestination | undefined {
  if (!isObject(destination) || !isPagePoint(destination.pagePosition)) return undefined;
  const highlight = destination.highlightPosition;
  return { pagePosition: destination.pagePosition, highlightPosition: isPagePoint(highlight) ? highlight : null };
}

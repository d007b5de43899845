// The drawing rules of destination arrows: where the vertical trunk of an
// arrow runs, the path through it, its width and opacity, and why an arrow
// is not drawn. Measuring the markers on screen is the overlay's job.
import type { ScreenPoint } from "./geometry";
import type { ArrowKind } from "./links";

export const ARROW_WIDTH_PX = 2;
// A cue link's trunk keeps at least this far left of the "Fires with" label.
export const LINK_TRUNK_CLEARANCE_PX = 12;

export type ArrowHideReason =
  | "missing-cue"
  | "hidden-category"
  | "arrows-hidden"
  | "waiting-for-page"
  | "missing-source-point"
  | "missing-destination-point"
  | "missing-destination-position";

// Where on the page's width (0.90 to 0.99) a cue's page-destination trunk
// runs: fixed per cue id, so trunks of different cues spread out.
export function trunkFraction(cueId: string): number {
  let sum = 0;
  for (let i = 0; i < cueId.length; i++) sum += cueId.charCodeAt(i);
  return 0.9 + ((sum * 7) % 10) / 100;
}

export function pageTrunkX(pageLeft: number, pageWidth: number, cueId: string): number {
  return pageLeft + pageWidth * trunkFraction(cueId);
}

export function linkTrunkX(start: ScreenPoint, end: ScreenPoint, labelLeft?: number): number {
  return Math.min((start.x + end.x) / 2, (labelLeft ?? start.x) - LINK_TRUNK_CLEARANCE_PX);
}

// A horizontal run to the trunk, the trunk, and a horizontal run to the end.
export function arrowPath(start: ScreenPoint, end: ScreenPoint, trunkX: number): string {
  return `M ${start.x} ${start.y} L ${trunkX} ${start.y} L ${trunkX} ${end.y} L ${end.x} ${end.y}`;
}

export function arrowStrokeWidth(kind: ArrowKind | "pointer-to-cue"): number {
  return kind === "linked" || kind === "pointer-to-cue" ? ARROW_WIDTH_PX * 2 : ARROW_WIDTH_PX;
}

// Outside edit mode, arrows of completed groups and skipped categories fade.
export function arrowOpacity(viewMode: string, complete: boolean, skipped: boolean, exporting = false): number {
  return viewMode !== "editMode" && !exporting && (complete || skipped) ? 0.5 : 1;
}

export interface ArrowFacts {
  cueExists: boolean;
  categoryHidden: boolean;
  categoryHidesArrows: boolean;
  kind: ArrowKind;
  // The pointer-following arrow has no target page yet.
  waitingForPage?: boolean;
  start?: ScreenPoint;
  end?: ScreenPoint;
  // A page destination whose point could not be placed on its page.
  destinationPlaced?: boolean;
}

export function arrowHideReason(facts: ArrowFacts): ArrowHideReason | undefined {
  if (!facts.cueExists) return "missing-cue";
  if (facts.categoryHidden) return "hidden-category";
  if (facts.categoryHidesArrows && facts.kind !== "linked") return "arrows-hidden";
  if (facts.waitingForPage) return "waiting-for-page";
  if (!facts.start) return "missing-source-point";
  if (facts.kind === "page" && facts.destinationPlaced === false) return "missing-destination-position";
  if (!facts.end) return "missing-destination-point";
  return undefined;
}

// What the overlay records on its layer for inspection.
export function overlayStats(reasons: readonly (ArrowHideReason | undefined)[]): {
  visible: number;
  paths: number;
  hidden: string;
} {
  const counts: Record<string, number> = {};
  for (const reason of reasons) if (reason) counts[reason] = (counts[reason] ?? 0) + 1;
  return { visible: reasons.filter((reason) => !reason).length, paths: reasons.length, hidden: JSON.stringify(counts) };
}

// Plans the destination-arrow layer over the script: one path per cue with a
// destination (plus the arrow that follows the pointer while a destination
// is being placed), or the reason it is hidden. Where markers and pages sit
// on screen comes from the view through ArrowGeometry.
import {
  arrowHideReason,
  arrowOpacity,
  arrowPath,
  arrowStrokeWidth,
  linkTrunkX,
  pageTrunkX,
  type ArrowHideReason,
} from "./arrow_paths";
import type { ScreenPoint } from "./geometry";
import { isGroupComplete, linkModel, resolveArrow, type CategoryView } from "./links";
import type { Cue, PagePoint } from "./types";

export interface ArrowGeometry {
  // Left edge, vertical middle, of a cue's marker (2 px inside when it has a shape).
  markerStart(cueId: string): ScreenPoint | undefined;
  // Right edge, vertical middle, of a cue's marker.
  markerEnd(cueId: string): ScreenPoint | undefined;
  // Left edge of a cue's destination marker.
  destinationMarker(cueId: string): ScreenPoint | undefined;
  // A cue's stored position on its page's cue layer.
  storedPosition(cue: Cue): ScreenPoint | undefined;
  // A point on a page, on screen; undefined when the page is not laid out.
  pagePoint(point: PagePoint): ScreenPoint | undefined;
  pageBox(page: number): { left: number; width: number } | undefined;
  // Left edge of the cue's "Fires with" label, when it has one.
  firesWithLabelLeft(cueId: string): number | undefined;
}

export interface PlacingArrow {
  cueId: string;
  // Where the pointer is, once it is over a page.
  pointer?: ScreenPoint;
  // The cue under the pointer, when it targets one.
  targetCueId?: string;
}

export interface OverlayInput {
  cues: readonly Cue[];
  categories: readonly CategoryView[];
  standbyStates: Readonly<Record<string, unknown>>;
  viewMode: string;
  geometry: ArrowGeometry;
  dragged?: ReadonlySet<string>;
  // With Shift held while dragging, the dragged cues' arrow ends move by this much.
  dragOffset?: ScreenPoint;
  placing?: PlacingArrow;
}

export type PlannedArrow =
  | { cueId: string; hidden: ArrowHideReason }
  | { cueId: string; hidden?: undefined; d: string; color: string; width: number; opacity: number };

const shift = (point: ScreenPoint | undefined, by: ScreenPoint | undefined) =>
  point && by ? { x: point.x + by.x, y: point.y + by.y } : point;

export function planArrowOverlay(input: OverlayInput): PlannedArrow[] {
  const { cues, categories, geometry } = input;
  const model = linkModel(cues, categories);
  const byId = new Map(cues.map((cue) => [cue.id, cue]));
  const planned: PlannedArrow[] = [];

  for (const cue of cues) {
    if (cue.cueDestination === null || cue.cueDestination === undefined) continue;
    if (input.placing?.cueId === cue.id) continue;
    planned.push(planOne(cue));
  }
  if (input.placing) planned.push(planPlacing(input.placing));
  return planned;

  function planOne(cue: Cue): PlannedArrow {
    const category = model.category(cue.cueCategory);
    const arrow = resolveArrow(cue, byId, model);
    const dragged = input.dragged?.has(cue.id) ?? false;
    const ownedElsewhere = arrow.kind === "page" && arrow.ownerId !== cue.id;
    const start =
      dragged || arrow.kind === "linked" || ownedElsewhere ? geometry.markerStart(cue.id) : geometry.storedPosition(cue);
    let end: ScreenPoint | undefined;
    let destinationPlaced: boolean | undefined;
    if (arrow.kind === "linked") end = geometry.markerEnd(arrow.targetCueId!);
    else if (ownedElsewhere) end = geometry.destinationMarker(arrow.ownerId!);
    else if (arrow.kind === "page") {
      end = geometry.pagePoint(arrow.destination!.pagePosition);
      destinationPlaced = end !== undefined;
    }
    if (dragged) end = shift(end, input.dragOffset);
    const hidden = arrowHideReason({
      cueExists: true,
      categoryHidden: category !== undefined && !category.visible,
      categoryHidesArrows: category?.settings?.arrowsHidden === true,
      kind: arrow.kind,
      start,
      end: arrow.kind === "none" ? undefined : end,
      destinationPlaced,
    });
    if (hidden) return { cueId: cue.id, hidden };
    const trunk =
      arrow.kind === "linked"
        ? linkTrunkX(start!, end!, geometry.firesWithLabelLeft(cue.id))
        : trunkOnPage(arrow.destination!.pagePosition.page, cue.id, start!, end!);
    const complete = isGroupComplete(cue.id, model, input.standbyStates);
    return {
      cueId: cue.id,
      d: arrowPath(start!, end!, trunk),
      color: category?.color ?? "#000000",
      width: arrowStrokeWidth(arrow.kind),
      opacity: arrowOpacity(input.viewMode, complete, category?.visibility === "skipped"),
    };
  }

  function trunkOnPage(page: number, cueId: string, start: ScreenPoint, end: ScreenPoint): number {
    const box = geometry.pageBox(page);
    return box ? pageTrunkX(box.left, box.width, cueId) : (start.x + end.x) / 2;
  }

  function planPlacing(placing: PlacingArrow): PlannedArrow {
    const cue = byId.get(placing.cueId);
    if (!cue) return { cueId: placing.cueId, hidden: "missing-cue" };
    if (!placing.pointer && placing.targetCueId === undefined) return { cueId: cue.id, hidden: "waiting-for-page" };
    const start = geometry.markerStart(cue.id);
    const end = placing.targetCueId !== undefined ? geometry.markerEnd(placing.targetCueId) : placing.pointer;
    if (!start) return { cueId: cue.id, hidden: "missing-source-point" };
    if (!end) return { cueId: cue.id, hidden: "missing-destination-point" };
    const toCue = placing.targetCueId !== undefined;
    return {
      cueId: cue.id,
      d: arrowPath(start, end, toCue ? linkTrunkX(start, end, geometry.firesWithLabelLeft(cue.id)) : (start.x + end.x) / 2),
      color: model.category(cue.cueCategory)?.color ?? "#000000",
      width: arrowStrokeWidth(toCue ? "pointer-to-cue" : "page"),
      opacity: 1,
    };
  }
}

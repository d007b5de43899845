// The ways to add one cue on the script: in view (the add-cue column's
// button, OSC "addCueInView"), where the pointer is (the menu's AddCue,
// OSC "addCueAtPointer"), or where a column button was dropped.
import type { PartialCue } from "../../replica/actions/cues";
import { measurePageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { getPDFPageNumberFromViewerY, getPDFYPageOffsetFromViewerY } from "../viewer/viewer_adapter";
import { addCues, type AddCuesDeps } from "./add_cues";
import { cuePagePositionAt, linkedCuePosition, targetAt, type PointerTarget } from "./pointer_targets";

// New cues "in view" go this far below the top of the visible script.
export const IN_VIEW_OFFSET = 50;

const categoryUsable = (deps: AddCuesDeps, categoryId: string) =>
  deps.replica.readShow().cueCategories.some((category) => category.id === categoryId);

export function addCueInView(deps: AddCuesDeps, context: ViewContext | undefined, categoryId: string): string[] {
  if (!context || !categoryUsable(deps, categoryId)) return [];
  const viewerY = context.frame.scrollTop + IN_VIEW_OFFSET;
  const page = getPDFPageNumberFromViewerY(context, viewerY);
  const y = getPDFYPageOffsetFromViewerY(context, viewerY, page);
  if (y === undefined) return [];
  return addCues(deps, [{ cueCategory: categoryId, cuePosition: { x: 0, y, page } }], { openEditor: true });
}

export type AddGesture = "pointer" | "drop";

// The new cue for a target under the pointer, or nothing when it is not over the script.
export function cueForTarget(
  deps: AddCuesDeps,
  context: ViewContext,
  categoryId: string,
  target: PointerTarget,
  gesture: AddGesture,
): PartialCue | undefined {
  const layout = measurePageLayout(context.viewer);
  switch (target.kind) {
    case "cue": {
      const cue = deps.replica.readShow().cues.find((candidate) => candidate.id === target.cueId);
      if (!cue) return undefined;
      return {
        cueCategory: categoryId,
        cuePosition: linkedCuePosition(context, layout, cue),
        cueDestination: { cueId: cue.id },
      };
    }
    case "page":
      return {
        cueCategory: categoryId,
        cuePosition: { x: 0, y: target.point.y, page: target.point.page },
        cueDestination: { pagePosition: target.point, highlightPosition: null },
      };
    case "cuePage": {
      const position = cuePagePositionAt(layout, target, true);
      return gesture === "drop"
        ? { cueCategory: categoryId, cuePosition: position, cueDestination: { pagePosition: position, highlightPosition: null } }
        : { cueCategory: categoryId, cuePosition: position };
    }
    default:
      return undefined;
  }
}

export function addCueAt(
  deps: AddCuesDeps,
  context: ViewContext | undefined,
  categoryId: string,
  client: { clientX: number; clientY: number } | undefined,
  gesture: AddGesture,
  hoveredCueId?: string | null,
): string[] {
  if (!context || !client || !categoryUsable(deps, categoryId)) return [];
  const target: PointerTarget = hoveredCueId ? { kind: "cue", cueId: hoveredCueId } : targetAt(context, client.clientX, client.clientY);
  const cue = cueForTarget(deps, context, categoryId, target, gesture);
  return cue ? addCues(deps, [cue], { openEditor: true }) : [];
}

// The page label at a cue's page destination: which members of the cue's
// link group it names, each in its category's colour, and the colour of the
// destination's highlight.
import { pageDestination } from "../../replica/destinations";
import { hiddenCueColor } from "../../replica/links";
import type { PageDestination, PagePoint } from "../../replica/types";
import type { CueDrawing } from "./cue_drawing";
import { cueNumberText } from "./cue_text";

export interface LabelMember {
  cueId: string;
  text: string;
  color: string;
  faded: boolean;
}

// A label flag that is not set counts as on.
const flag = (value: unknown) => value !== false;

export function labelMembers(anchorId: string, drawing: CueDrawing, editingLabel = false): LabelMember[] {
  const members: LabelMember[] = [];
  for (const id of drawing.links.groupOf(anchorId)) {
    const cue = drawing.cueById.get(id);
    const category = cue && drawing.categoryById.get(cue.cueCategory);
    if (!cue || !category || !category.visible) continue;
    const settings = category.settings ?? {};
    if (settings.hidePageLabel && (settings.arrowsHidden || !editingLabel)) continue;
    const withCategory = flag(settings.pageLabelCategory);
    const withNumber = flag(settings.pageLabelNumber);
    const text =
      withCategory && withNumber
        ? `${category.shortHand}-${cueNumberText(cue)}`
        : withCategory
          ? category.shortHand
          : withNumber
            ? cueNumberText(cue)
            : "";
    if (text === "") continue;
    const faded =
      !drawing.editing && (drawing.standbyStates[id] === "complete" || category.visibility === "skipped");
    members.push({ cueId: id, text, color: category.color, faded });
  }
  return members;
}

export interface DrawnDestination {
  cueId: string;
  destination: PageDestination;
  members: LabelMember[];
  // Absent when no highlight is drawn.
  highlightColor?: string;
  faded: boolean;
  shape: string;
  strikethrough: boolean;
}

// `at` draws the label somewhere else than the cue's stored destination (where a pointing pointer is), without a highlight.
export function drawnDestination(cueId: string, drawing: CueDrawing, editingLabel = false, at?: PagePoint): DrawnDestination | undefined {
  const cue = drawing.cueById.get(cueId);
  const destination = at ? { pagePosition: at, highlightPosition: null } : cue && pageDestination(cue.cueDestination);
  if (!cue || !destination) return undefined;
  const category = drawing.categoryById.get(cue.cueCategory);
  const drawn = (category?.visible ?? true) || drawing.links.groupHasVisibleMember(cueId);
  const faded =
    !drawing.editing && (drawing.standbyStates[cueId] === "complete" || category?.visibility === "skipped");
  return {
    cueId,
    destination,
    members: labelMembers(cueId, drawing, editingLabel),
    highlightColor: drawn ? ((category?.visible ? category.color : hiddenCueColor(cue, drawing.links)) ?? "#9e9e9e") : undefined,
    faded,
    shape: typeof cue.cueDestinationShape === "string" ? cue.cueDestinationShape : "none",
    strikethrough: cue.cueDestinationStrikethrough === true,
  };
}

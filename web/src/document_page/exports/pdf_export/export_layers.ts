// What the export draws on each page, in points of the displayed page (y up
// from its bottom-left corner): destination labels and highlights over the
// script page, cue bodies and their arrows on the cue sheet. Which cues, and
// how their labels read, follow the script view's rules.
import { PAGE_TO_SCREEN } from "../../../replica/constants";
import { isFiniteNumber, isObject } from "../../../replica/json";
import { linkModel } from "../../../replica/links";
import type { CategoryWithVisibility } from "../../../replica/selectors";
import type { Cue } from "../../../replica/types";
import type { CueDrawing } from "../../script_view/cue_drawing";
import { LABEL_FONT_SIZE, LABEL_OFFSET_X, LABEL_OFFSET_Y } from "../../script_view/DestinationLayer";
import { drawnDestination } from "../../script_view/destination_labels";
import { cueLabel, cueNotesText, inkOn } from "../../script_view/cue_text";

// Page pixels (the script view's CSS pixels at zoom 1) in points.
export const PX = 1 / PAGE_TO_SCREEN;

export interface LabelItem {
  cueId: string;
  // The label's left edge and vertical centre.
  x: number;
  y: number;
  fontSize: number;
  members: { text: string; color: string }[];
  circle: boolean;
  strikethrough: boolean;
}

export interface HighlightItem {
  left: number;
  bottom: number;
  width: number;
  height: number;
  color: string;
  line: boolean;
}

export interface BodyItem {
  cueId: string;
  // The body's left edge and vertical centre, before it is kept inside the page.
  x: number;
  y: number;
  scale: number;
  label: string;
  notes: string;
  color: string;
  ink: string;
}

export interface ArrowItem {
  cueId: string;
  color: string;
  // Where the arrow points, or the page edge it leaves by.
  to: { page: number; x: number; y: number };
}

export interface PageLayers {
  labels: LabelItem[];
  highlights: HighlightItem[];
  bodies: (BodyItem & { arrow?: ArrowItem })[];
}

export interface ExportShow {
  cues: readonly Cue[];
  categories: readonly CategoryWithVisibility[];
  cueScale: number;
  destinationScale: number;
}

// The categories as the export sees them: the user's visibility, or every
// category shown when the export includes every cue.
function exportCategories(
  categories: readonly CategoryWithVisibility[],
  onlyVisible: boolean,
): CategoryWithVisibility[] {
  if (onlyVisible) return [...categories];
  return categories.map((category) => ({ ...category, visible: true, visibility: "visible" }));
}

function exportDrawing(show: ExportShow): CueDrawing {
  const categoryById = new Map(show.categories.map((category) => [category.id, category]));
  return {
    cues: show.cues,
    cueById: new Map(show.cues.map((cue) => [cue.id, cue])),
    categories: show.categories,
    categoryById,
    links: linkModel(show.cues, show.categories),
    selected: new Set(),
    standbyStates: {},
    viewMode: "editMode",
    // Nothing fades on paper.
    editing: true,
    targetCueId: null,
    cueScale: show.cueScale,
    destinationScale: show.destinationScale,
  };
}

function positionOf(cue: Cue): { x: number; y: number; page: number } | undefined {
  const position = cue.cuePosition as unknown;
  if (!isObject(position) || !isFiniteNumber(position.x) || !isFiniteNumber(position.y) || !isFiniteNumber(position.page)) {
    return undefined;
  }
  return { x: position.x, y: position.y, page: position.page };
}

// Every page's layers, computed once for the whole export.
export function layersByPage(show: ExportShow, onlyVisible: boolean): Map<number, PageLayers> {
  const drawing = exportDrawing({ ...show, categories: exportCategories(show.categories, onlyVisible) });
  const pages = new Map<number, PageLayers>();
  const layersOf = (page: number) => {
    let layers = pages.get(page);
    if (!layers) pages.set(page, (layers = { labels: [], highlights: [], bodies: [] }));
    return layers;
  };
  const scale = show.destinationScale;
  for (const cue of show.cues) {
    const category = drawing.categoryById.get(cue.cueCategory);
    const drawn = drawnDestination(cue.id, drawing);
    if (drawn) {
      const from = drawn.destination.pagePosition;
      const to = drawn.destination.highlightPosition;
      if (to && to.page === from.page && drawn.highlightColor) {
        const line = Math.abs(from.x - to.x) < 0.5;
        layersOf(from.page).highlights.push({
          left: Math.min(from.x, to.x) - (line ? PX : 0),
          bottom: Math.min(from.y, to.y),
          width: line ? 2 * PX : Math.abs(to.x - from.x),
          height: Math.abs(to.y - from.y),
          color: drawn.highlightColor,
          line,
        });
      }
      if (drawn.members.length > 0) {
        const fontSize = LABEL_FONT_SIZE * scale * PX;
        layersOf(from.page).labels.push({
          cueId: cue.id,
          x: from.x + LABEL_OFFSET_X * scale * PX,
          y: from.y + LABEL_OFFSET_Y * scale * PX,
          fontSize,
          members: drawn.members.map((member) => ({ text: member.text, color: member.color })),
          circle: drawn.shape === "circle",
          strikethrough: drawn.strikethrough,
        });
      }
    }
    const position = positionOf(cue);
    if (!category || !category.visible || !position) continue;
    const color = category.color || "#9e9e9e";
    const body: BodyItem & { arrow?: ArrowItem } = {
      cueId: cue.id,
      x: position.x,
      y: position.y,
      scale: show.cueScale,
      label: cueLabel(category, cue),
      notes: category.settings?.notesHidden ? "" : cueNotesText(cue),
      color,
      ink: inkOn(color),
    };
    const destination = drawn?.destination.pagePosition;
    if (destination && !category.settings?.arrowsHidden) body.arrow = { cueId: cue.id, color, to: destination };
    layersOf(position.page).bodies.push(body);
  }
  return pages;
}

export function isEmpty(layers: PageLayers | undefined, part: "script" | "sheet"): boolean {
  if (!layers) return true;
  return part === "script" ? layers.labels.length === 0 && layers.highlights.length === 0 : layers.bodies.length === 0;
}

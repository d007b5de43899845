// Going to a cue in the script view: the scroll that shows the cue with its
// page label and highlight, worked out on rectangles in content coordinates.
import { PAGE_TO_SCREEN } from "../../replica/constants";
import { pageDestination } from "../../replica/destinations";
import type { Cue } from "../../replica/types";
import { measurePageLayout, pdfPointToContent, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { CUE_COLUMN_GUTTER } from "./CueColumn";
import { cuePage } from "./cue_selectors";

export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

const bottom = (rect: Rect) => rect.top + rect.height;
const right = (rect: Rect) => rect.left + rect.width;

function union(a: Rect, b: Rect): Rect {
  const left = Math.min(a.left, b.left);
  const top = Math.min(a.top, b.top);
  return { left, top, width: Math.max(right(a), right(b)) - left, height: Math.max(bottom(a), bottom(b)) - top };
}

export const MARGIN = 50;
export const ANCHOR_OFFSET = 100;

export interface CueScrollInput {
  // The visible part of the content now.
  view: Rect;
  cue: Rect;
  label?: Rect;
  highlight?: Rect;
  // Where the view wants its top before fitting: the label's middle (or the cue's position) − 100.
  anchorY: number;
}

// The scroll position (left, top) that shows the cue, then as much of its destination as fits.
export function planCueScroll(input: CueScrollInput): { left: number; top: number } {
  const { view, cue, label, highlight } = input;
  let top = input.anchorY;
  let kept: Rect | undefined;
  const target = highlight && label ? union(highlight, label) : (label ?? highlight);
  for (const rect of [target, cue]) {
    if (!rect) continue;
    const combined = kept ? union(kept, rect) : rect;
    if (combined.height > view.height) continue;
    kept = combined;
    // Visible, with a margin above when that still fits.
    const withMargin = combined.height + MARGIN <= view.height;
    const highest = combined.top - (withMargin ? MARGIN : 0);
    const lowest = bottom(combined) - view.height;
    top = Math.min(Math.max(top, lowest), highest);
  }

  let left = view.left;
  const shown = (rect: Rect) => rect.left >= view.left && right(rect) <= view.left + view.width;
  if (!(shown(cue) && (!label || shown(label)))) {
    if (!label) {
      if (cue.left < view.left) left = cue.left;
      else if (right(cue) > view.left + view.width) left = right(cue) - view.width;
    } else if (highlight && Math.max(right(cue), right(label), right(highlight)) - Math.min(label.left, highlight.left) + 2 * MARGIN <= view.width) {
      left = Math.min(label.left, highlight.left) - MARGIN;
    } else if (highlight && Math.max(right(label), right(highlight)) - Math.min(label.left, highlight.left) <= view.width) {
      left = Math.min(label.left, highlight.left);
    } else if (cue.left < label.left) {
      left = right(label) + MARGIN - view.width;
    } else {
      left = label.left - MARGIN;
    }
  }
  return { left: Math.max(0, left), top: Math.max(0, top) };
}

function rectOf(element: Element | null, origin: DOMRect): Rect | undefined {
  if (!element) return undefined;
  const rect = element.getBoundingClientRect();
  return { left: rect.left - origin.left, top: rect.top - origin.top, width: rect.width, height: rect.height };
}

// The cue's rectangle: its drawn body, or a 50 px high box at its position.
function cueRect(context: ViewContext, layout: PageLayout, cue: Cue, origin: DOMRect): Rect | undefined {
  const drawn = rectOf(context.content.querySelector(`.cue-slot[data-cue-id="${CSS.escape(cue.id)}"] > *`), origin);
  if (drawn) return drawn;
  const page = cuePage(cue);
  const box = page === undefined ? undefined : layout.pages[page - 1];
  if (!box || !cue.cuePosition) return undefined;
  const column = context.content.querySelector<HTMLElement>(".cue-column");
  const left = (column?.offsetLeft ?? 0) + CUE_COLUMN_GUTTER + cue.cuePosition.x * PAGE_TO_SCREEN * layout.zoom;
  const middle = box.top + ((layout.metrics.heights[page! - 1] ?? 0) - cue.cuePosition.y) * PAGE_TO_SCREEN * layout.zoom;
  const height = 50 * layout.zoom;
  return { left, top: middle - height / 2, width: 100 * layout.zoom, height };
}

// Scrolls the script view to a cue; answers whether the cue could be placed.
export function scrollScriptToCue(context: ViewContext, cue: Cue): boolean {
  const layout = measurePageLayout(context.viewer);
  const origin = context.content.getBoundingClientRect();
  const rect = cueRect(context, layout, cue, origin);
  if (!rect) return false;
  const destination = pageDestination(cue.cueDestination);
  const label = rectOf(context.content.querySelector(`[data-destination-of="${CSS.escape(cue.id)}"]`), origin);
  const point = destination && pdfPointToContent(layout, destination.pagePosition);
  const end = destination?.highlightPosition && pdfPointToContent(layout, destination.highlightPosition);
  const highlight =
    point && end
      ? { left: Math.min(point.x, end.x), top: Math.min(point.y, end.y), width: Math.abs(end.x - point.x), height: Math.abs(end.y - point.y) }
      : undefined;
  const labelRect = label ?? (point ? { left: point.x, top: point.y - 30, width: 60, height: 24 } : undefined);
  const anchorY = (labelRect ? labelRect.top + labelRect.height / 2 : rect.top + rect.height / 2) - ANCHOR_OFFSET;
  const { frame } = context;
  const view = { left: frame.scrollLeft, top: frame.scrollTop, width: frame.clientWidth, height: frame.clientHeight };
  const target = planCueScroll({ view, cue: rect, label: labelRect, highlight, anchorY });
  frame.scrollTo({ left: target.left, top: target.top, behavior: "smooth" });
  return true;
}

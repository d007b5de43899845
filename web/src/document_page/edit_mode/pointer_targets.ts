// What lies under a point of the script view (a cue body, a PDF page, a
// virtual cue page), and where new cues go relative to those.
import { PAGE_TO_SCREEN } from "../../replica/constants";
import type { Cue, PagePoint } from "../../replica/types";
import { CUE_COLUMN_GUTTER } from "../script_view/CueColumn";
import { contentToPdfPoint, measurePageLayout, pageAtContentPoint, type Box, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { clientToFrame, frameToContent } from "../viewer/viewer_adapter";

export type PointerTarget =
  | { kind: "cue"; cueId: string }
  | { kind: "page"; point: PagePoint }
  | { kind: "cuePage"; page: number; box: Box; x: number; y: number }
  | { kind: "outside" };

// The virtual cue page boxes in content coordinates.
export function cuePageBoxes(context: ViewContext, layout: PageLayout): Box[] {
  const column = context.content.querySelector<HTMLElement>(".cue-column");
  const left = (column?.offsetLeft ?? 0) + CUE_COLUMN_GUTTER;
  return layout.pages.map((box) => ({ left, top: box.top, width: box.width, height: box.height }));
}

export function cueIdAt(clientX: number, clientY: number, except?: string): string | undefined {
  for (const element of document.elementsFromPoint(clientX, clientY)) {
    const slot = element.closest<HTMLElement>(".cue-slot");
    const id = slot?.dataset.cueId;
    if (id && id !== except) return id;
  }
  return undefined;
}

export function targetAt(context: ViewContext, clientX: number, clientY: number, exceptCue?: string): PointerTarget {
  const frameRect = context.frame.getBoundingClientRect();
  if (clientX < frameRect.left || clientX > frameRect.right || clientY < frameRect.top || clientY > frameRect.bottom) {
    return { kind: "outside" };
  }
  const cueId = cueIdAt(clientX, clientY, exceptCue);
  if (cueId) return { kind: "cue", cueId };
  const layout = measurePageLayout(context.viewer);
  const at = frameToContent(context, clientToFrame(context, clientX, clientY));
  const page = pageAtContentPoint(layout, at.x, at.y);
  if (page !== undefined) return { kind: "page", point: contentToPdfPoint(layout, page, at.x, at.y)! };
  const boxes = cuePageBoxes(context, layout);
  const index = boxes.findIndex(
    (box) => at.x >= box.left && at.x <= box.left + box.width && at.y >= box.top && at.y <= box.top + box.height,
  );
  if (index >= 0) return { kind: "cuePage", page: index + 1, box: boxes[index]!, x: at.x, y: at.y };
  return { kind: "outside" };
}

// Snapping to a cue page's left edge within this many pixels.
export const LEFT_EDGE_SNAP = 20;

// The position on a virtual cue page at a content point, clamped into the page.
export function cuePagePositionAt(layout: PageLayout, target: Extract<PointerTarget, { kind: "cuePage" }>, snapLeft: boolean): PagePoint {
  const { box } = target;
  let x = Math.min(Math.max(target.x - box.left, 0), box.width);
  const y = Math.min(Math.max(target.y - box.top, 0), box.height);
  if (snapLeft && x <= LEFT_EDGE_SNAP) x = 0;
  const scale = PAGE_TO_SCREEN * layout.zoom;
  const height = layout.metrics.heights[target.page - 1] ?? 0;
  return { x: x / scale, y: height - y / scale, page: target.page };
}

export const LINKED_CUE_GAP = 20;

// Where a new cue linked to an existing one goes: right of it when there is room, else below it.
export function linkedCuePosition(context: ViewContext, layout: PageLayout, cue: Cue): PagePoint {
  const body = context.content.querySelector(`.cue-slot[data-cue-id="${CSS.escape(cue.id)}"] > *`);
  const rect = body?.getBoundingClientRect();
  const scale = PAGE_TO_SCREEN * layout.zoom;
  const width = rect ? rect.width / scale : 0;
  const height = rect ? rect.height / scale : 50 / PAGE_TO_SCREEN;
  const { x, y, page } = cue.cuePosition;
  const pageWidth = layout.metrics.widths[page - 1] ?? Number.POSITIVE_INFINITY;
  if (x + 2 * width + LINKED_CUE_GAP <= pageWidth) return { x: x + width + LINKED_CUE_GAP, y, page };
  return { x, y: y - height - LINKED_CUE_GAP, page };
}

// Dragging a destination's highlight rectangle moves it and its point
// together, on their page.
import { PAGE_TO_SCREEN } from "../../replica/constants";
import { pageDestination } from "../../replica/destinations";
import type { PagePoint } from "../../replica/types";
import { measurePageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { followPress } from "./pointer_gesture";
import type { EditDeps } from "./use_edit_deps";

const clampInto = (point: PagePoint, width: number, height: number): PagePoint => ({
  x: Math.min(Math.max(point.x, 0), width),
  y: Math.min(Math.max(point.y, 0), height),
  page: point.page,
});

export function moveHighlight(deps: EditDeps, context: ViewContext | undefined, cueId: string, event: React.PointerEvent): void {
  const cue = deps.replica.readShow().cues.find((candidate) => candidate.id === cueId);
  const destination = cue && pageDestination(cue.cueDestination);
  const element = event.currentTarget as HTMLElement;
  if (!context || !destination?.highlightPosition) return;
  const layout = measurePageLayout(context.viewer);
  const start = { x: event.clientX, y: event.clientY };
  const shown = (x: number, y: number) => (element.style.translate = `${x / layout.zoom}px ${y / layout.zoom}px`);
  followPress(event, {
    onMove: (at) => shown(at.clientX - start.x, at.clientY - start.y),
    onEnd: (at, cancelled) => {
      element.style.translate = "";
      if (cancelled) return;
      const scale = PAGE_TO_SCREEN * layout.zoom;
      const dx = (at.clientX - start.x) / scale;
      const dy = -(at.clientY - start.y) / scale;
      const page = destination.pagePosition.page;
      const width = layout.metrics.widths[page - 1] ?? Number.POSITIVE_INFINITY;
      const height = layout.metrics.heights[page - 1] ?? Number.POSITIVE_INFINITY;
      const move = (point: PagePoint) => clampInto({ x: point.x + dx, y: point.y + dy, page }, width, height);
      deps.show.updateCueDestinationAndHighlightPosition(cueId, move(destination.pagePosition), move(destination.highlightPosition!));
    },
  });
}

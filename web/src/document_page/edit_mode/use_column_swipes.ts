// The add-cue column on narrow windows, by hand: a swipe to the right across
// the column closes it; on the narrowest windows a swipe to the left from the
// viewer's right edge opens it, and a click in the viewer closes it.
import { useEffect, useRef, type RefObject } from "react";

export const COLUMN_SWIPE_DISTANCE = 60;
// Steeper than this (vertical over horizontal) a movement is a scroll, not a swipe.
export const COLUMN_SWIPE_SLANT = 0.7;
export const EDGE_REACH = 32;
const CLICK_SLOP = 5;

export interface ColumnSwipeOptions {
  open: boolean;
  // Windows where the column is shown only on request.
  narrow: boolean;
  // Windows where the viewer's edge and a click in the viewer open and close it.
  narrowest: boolean;
  column: RefObject<HTMLElement>;
  viewer: HTMLElement | undefined;
  setOpen(open: boolean): void;
}

export type ColumnSwipe = "close" | "open" | undefined;

// What a press from `start` released at `end` does to the column (pure, for the rules above).
export function columnSwipe(
  start: { x: number; y: number; inColumn: boolean; inViewer: boolean; atViewerEdge: boolean },
  end: { x: number; y: number },
  { open, narrow, narrowest }: Pick<ColumnSwipeOptions, "open" | "narrow" | "narrowest">,
): ColumnSwipe {
  const dx = end.x - start.x;
  const dy = end.y - start.y;
  const sideways = Math.abs(dy) < COLUMN_SWIPE_SLANT * Math.abs(dx);
  if (open && narrow && start.inColumn && sideways && dx > COLUMN_SWIPE_DISTANCE) return "close";
  if (!open && narrowest && start.atViewerEdge && sideways && -dx >= COLUMN_SWIPE_DISTANCE) return "open";
  const click = Math.abs(dx) <= CLICK_SLOP && Math.abs(dy) <= CLICK_SLOP;
  if (open && narrowest && start.inViewer && !start.inColumn && click) return "close";
  return undefined;
}

export function useColumnSwipes(options: ColumnSwipeOptions) {
  const latest = useRef(options);
  latest.current = options;
  const { narrow, viewer } = options;

  useEffect(() => {
    if (!narrow || !viewer) return undefined;
    let start: Parameters<typeof columnSwipe>[0] | undefined;
    let pointerId: number | undefined;
    const down = (event: PointerEvent) => {
      if (!event.isPrimary) return;
      const target = event.target as Node | null;
      const box = viewer.getBoundingClientRect();
      const inViewer = target !== null && viewer.contains(target);
      pointerId = event.pointerId;
      start = {
        x: event.clientX,
        y: event.clientY,
        inColumn: target !== null && latest.current.column.current?.contains(target) === true,
        inViewer,
        atViewerEdge: inViewer && box.right - event.clientX <= EDGE_REACH,
      };
    };
    const up = (event: PointerEvent) => {
      if (!start || event.pointerId !== pointerId) return;
      const outcome = columnSwipe(start, { x: event.clientX, y: event.clientY }, latest.current);
      start = undefined;
      if (outcome) latest.current.setOpen(outcome === "open");
    };
    window.addEventListener("pointerdown", down, true);
    window.addEventListener("pointerup", up, true);
    return () => {
      window.removeEventListener("pointerdown", down, true);
      window.removeEventListener("pointerup", up, true);
    };
  }, [narrow, viewer]);
}

// The page's first paint: page 1 of the script on screen with its cues (or,
// on a page without a script to draw, the page as it first shows). What the
// page needs only later waits for it (the warnings' first check, the viewer's
// page labels), so that none of it holds that paint up.
import { useEffect } from "react";

import { markStart } from "../start_marks";
import { usePageServices, useStoreSlice } from "../page_services";
import type { Store } from "../window_state/store";

// Whatever keeps the first view from showing, the page counts as painted after this long.
export const FIRST_PAINT_LIMIT_MS = 3000;

const painted = (done: boolean) => done;

export function useFirstPaintDone(): boolean {
  return useStoreSlice(usePageServices().firstPaint, painted);
}

export function markFirstPaint(firstPaint: Store<boolean>): void {
  if (firstPaint.get()) return;
  markStart("script-page:first-paint");
  firstPaint.update(() => true);
}

// Runs `run` once the frame being made now is on screen; answers how to cancel.
export function afterNextPaint(run: () => void): () => void {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const frame = requestAnimationFrame(() => (timer = setTimeout(run, 0)));
  return () => {
    cancelAnimationFrame(frame);
    clearTimeout(timer);
  };
}

// The shell's part: a page with nothing to draw has painted as it shows, and
// no page waits longer than the limit.
export function useFirstPaintLimit(nothingToDraw: boolean): void {
  const { firstPaint } = usePageServices();
  useEffect(() => {
    if (nothingToDraw) {
      markFirstPaint(firstPaint);
      return undefined;
    }
    const timer = setTimeout(() => markFirstPaint(firstPaint), FIRST_PAINT_LIMIT_MS);
    return () => clearTimeout(timer);
  }, [firstPaint, nothingToDraw]);
}

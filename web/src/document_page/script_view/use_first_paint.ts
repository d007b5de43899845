// When the script view's first paint is done: the current page drawn, with
// the cue column laid out beside it, and that frame on screen. A hidden view
// or a script that failed to open has nothing to wait for. Once painted, the
// viewer draws its other pages and translates its page labels (its texts for
// assistive technology).
import { useEffect } from "react";

import { usePageServices } from "../page_services";
import { afterNextPaint, markFirstPaint, useFirstPaintDone } from "../shell/first_paint";
import type { ViewContext } from "../viewer/view_context";
import type { ViewerLoadState } from "./use_script_viewer";

export function useFirstPaintSignal(context: ViewContext | undefined, hasPages: boolean, loadState: ViewerLoadState, hidden: boolean): void {
  const { firstPaint } = usePageServices();
  useEffect(() => {
    if (firstPaint.get()) return undefined;
    if (hidden || loadState === "failed") {
      markFirstPaint(firstPaint);
      return undefined;
    }
    if (!context || !hasPages) return undefined;
    const { viewer } = context;
    let cancel = () => undefined as void;
    const drawn = () => (cancel = afterNextPaint(() => markFirstPaint(firstPaint)));
    if (viewer.pageRendered(viewer.currentPage)) {
      drawn();
      return () => cancel();
    }
    const stop = viewer.subscribe((change, page) => {
      if (change !== "rendered" || page !== viewer.currentPage) return;
      stop();
      drawn();
    });
    return () => {
      stop();
      cancel();
    };
  }, [firstPaint, context, hasPages, loadState, hidden]);

  const painted = useFirstPaintDone();
  useEffect(() => {
    if (!painted || !context) return;
    context.viewer.drawAllPages();
    context.viewer.translateLabels();
  }, [painted, context]);
}

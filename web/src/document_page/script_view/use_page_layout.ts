// The script view's page layout and current page as React state: the layout
// is measured again after a zoom, a render, a resize or a DOM change of the
// pages, at most once per animation frame; the current page follows the
// viewer's notifications. While the view is hidden (the table shows) the last
// layout stays: a hidden view's pages measure as nothing, and measuring them
// would lay out every page and redraw every layer for nothing.
import { useEffect, useState } from "react";

import { EMPTY_LAYOUT, measurePageLayout, sameLayout, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";

export function usePageLayout(context: ViewContext | undefined, hidden = false): PageLayout {
  const [layout, setLayout] = useState<PageLayout>(EMPTY_LAYOUT);
  useEffect(() => {
    if (!context) {
      setLayout(EMPTY_LAYOUT);
      return undefined;
    }
    if (hidden) return undefined;
    let frame = 0;
    const measure = () => {
      frame = 0;
      const next = measurePageLayout(context.viewer);
      setLayout((current) => (sameLayout(current, next) ? current : next));
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    const stop = context.viewer.subscribe((change) => {
      if (change === "layout" || change === "zoom" || change === "rendered") schedule();
    });
    const resize = new ResizeObserver(schedule);
    resize.observe(context.frame);
    resize.observe(context.content);
    measure();
    return () => {
      stop();
      resize.disconnect();
      if (frame !== 0) cancelAnimationFrame(frame);
    };
  }, [context, hidden]);
  return layout;
}

export function useCurrentPage(context: ViewContext | undefined): number {
  const [page, setPage] = useState(1);
  useEffect(() => {
    if (!context) return undefined;
    setPage(context.viewer.currentPage);
    return context.viewer.subscribe((change, detail) => {
      if (change === "page" && detail !== undefined) setPage(detail);
    });
  }, [context]);
  return page;
}

// What the script view keeps the viewer from doing on its own: following
// links out of the document, zooming on Control plus wheel, and the page
// body scrolling itself.
import { useEffect } from "react";

import type { ViewContext } from "../viewer/view_context";

// Only links to places inside the document ("#…") are followed.
export function isInDocumentLink(anchor: HTMLAnchorElement): boolean {
  const href = anchor.getAttribute("href");
  return href === null || href === "" || href.startsWith("#");
}

export function useViewerGuards(context: ViewContext | undefined): void {
  useEffect(() => {
    if (!context) return undefined;
    const { frame } = context;
    const blockLinks = (event: MouseEvent) => {
      const anchor = (event.target as Element | null)?.closest?.("a");
      if (anchor instanceof HTMLAnchorElement && !isInDocumentLink(anchor)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    const blockZoomWheel = (event: WheelEvent) => {
      if (event.ctrlKey || event.metaKey) event.preventDefault();
    };
    frame.addEventListener("click", blockLinks, true);
    frame.addEventListener("auxclick", blockLinks, true);
    frame.addEventListener("wheel", blockZoomWheel, { passive: false });
    return () => {
      frame.removeEventListener("click", blockLinks, true);
      frame.removeEventListener("auxclick", blockLinks, true);
      frame.removeEventListener("wheel", blockZoomWheel);
    };
  }, [context]);
}

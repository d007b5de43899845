// Page navigation, scrolling and zoom of the script view.
import { measurePageLayout } from "../viewer/page_layout";
import { MAX_ZOOM, MIN_ZOOM } from "../viewer/script_viewer";
import { getCurrentPage, getPageCount } from "../viewer/viewer_adapter";
import type { ViewContext } from "../viewer/view_context";

type Context = ViewContext | undefined;

// Makes the page current and scrolls smoothly so that its top is at the top of the view.
export function goToPage(context: Context, page: number): void {
  if (!context || !Number.isInteger(page) || page < 1 || page > getPageCount(context)) return;
  const box = measurePageLayout(context.viewer).pages[page - 1];
  if (!box) return;
  context.viewer.currentPage = page;
  context.frame.scrollTo({ top: box.top, behavior: "smooth" });
}

export function showNextPage(context: Context): void {
  const page = getCurrentPage(context);
  if (page < getPageCount(context)) goToPage(context, page + 1);
}

export function showPreviousPage(context: Context): void {
  const page = getCurrentPage(context);
  if (page > 1) goToPage(context, page - 1);
}

// The furthest an element scrolls on each axis.
function scrollLimits(element: HTMLElement) {
  return {
    x: Math.max(0, element.scrollWidth - element.clientWidth),
    y: Math.max(0, element.scrollHeight - element.clientHeight),
  };
}

const clamp = (value: number, high: number) => Math.min(Math.max(value, 0), high);

export function scrollElementBy(element: HTMLElement | undefined, dx: number, dy: number): void {
  if (!element) return;
  const limits = scrollLimits(element);
  element.scrollTo({ left: clamp(element.scrollLeft + dx, limits.x), top: clamp(element.scrollTop + dy, limits.y) });
}

// x null leaves the horizontal position as it is.
export function scrollElementTo(element: HTMLElement | undefined, x: number | null, y: number): void {
  if (!element) return;
  const limits = scrollLimits(element);
  element.scrollTo({ left: x === null ? element.scrollLeft : clamp(x, limits.x), top: clamp(y, limits.y) });
}

export function zoomTo(context: Context, level: number): void {
  if (!context || !Number.isFinite(level)) return;
  context.viewer.setZoom(Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, level)));
}

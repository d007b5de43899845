// Where the viewer's pages sit: each page's drawn area in content
// coordinates (pixels from the top left of the scrolled content, the frame
// every layer of the script view draws in), and the page sizes in points.
import type { PageMetrics } from "../../replica/geometry";
import { PAGE_TO_SCREEN } from "../../replica/constants";
import type { ScriptViewer } from "./script_viewer";

export interface Box {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface PageLayout {
  zoom: number;
  // The drawn area of page n at index n − 1.
  pages: readonly Box[];
  // Page sizes in points, the unit of every stored position.
  metrics: PageMetrics;
}

export const EMPTY_LAYOUT: PageLayout = { zoom: 1, pages: [], metrics: { heights: [], widths: [] } };

// The page's box inside its offset parent (the content element), inside its border.
export function pageBoxOf(element: HTMLElement): Box {
  return {
    left: element.offsetLeft + element.clientLeft,
    top: element.offsetTop + element.clientTop,
    width: element.clientWidth,
    height: element.clientHeight,
  };
}

export function measurePageLayout(viewer: ScriptViewer): PageLayout {
  const zoom = viewer.currentZoom;
  const pages: Box[] = [];
  const heights: number[] = [];
  const widths: number[] = [];
  for (let page = 1; page <= viewer.pageCount; page++) {
    const element = viewer.pageElement(page);
    const box = element ? pageBoxOf(element) : { left: 0, top: 0, width: 0, height: 0 };
    pages.push(box);
    heights.push(box.height / zoom / PAGE_TO_SCREEN);
    widths.push(box.width / zoom / PAGE_TO_SCREEN);
  }
  return { zoom, pages, metrics: { heights, widths } };
}

export function sameLayout(a: PageLayout, b: PageLayout): boolean {
  if (a.zoom !== b.zoom || a.pages.length !== b.pages.length) return false;
  return a.pages.every((box, i) => {
    const other = b.pages[i]!;
    return box.left === other.left && box.top === other.top && box.width === other.width && box.height === other.height;
  });
}

// The height of a page in points (0 when it does not exist).
export function pageHeightPoints(layout: PageLayout, page: number): number {
  return layout.metrics.heights[page - 1] ?? 0;
}

// A PDF position (points, y up from the bottom) to content pixels on its page.
export function pdfPointToContent(layout: PageLayout, point: { x: number; y: number; page: number }) {
  const box = layout.pages[point.page - 1];
  if (!box) return undefined;
  const scale = PAGE_TO_SCREEN * layout.zoom;
  return { x: box.left + point.x * scale, y: box.top + (pageHeightPoints(layout, point.page) - point.y) * scale };
}

// The page whose drawn area (widened by `slack` pixels) holds a content point.
export function pageAtContentPoint(layout: PageLayout, x: number, y: number, slack = 0): number | undefined {
  const index = layout.pages.findIndex(
    (box) => x >= box.left - slack && x <= box.left + box.width + slack && y >= box.top - slack && y <= box.top + box.height + slack,
  );
  return index < 0 ? undefined : index + 1;
}

// Content pixels on a page to a PDF position on that page.
export function contentToPdfPoint(layout: PageLayout, page: number, x: number, y: number) {
  const box = layout.pages[page - 1];
  if (!box) return undefined;
  const scale = PAGE_TO_SCREEN * layout.zoom;
  return { x: (x - box.left) / scale, y: pageHeightPoints(layout, page) - (y - box.top) / scale, page };
}

// The last page whose top lies above a content y (1 when none does).
export function pageNumberAtContentY(layout: PageLayout, y: number): number {
  let found = 1;
  layout.pages.forEach((box, index) => {
    if (box.top <= y) found = index + 1;
  });
  return found;
}

// Page sizes in points from the PDF, known also while the script view is hidden.
export function pdfPageMetrics(viewer: ScriptViewer): PageMetrics {
  const heights: number[] = [];
  const widths: number[] = [];
  for (let page = 1; page <= viewer.pageCount; page++) {
    const size = viewer.pageSizePoints(page);
    heights.push(size?.height ?? 0);
    widths.push(size?.width ?? 0);
  }
  return { heights, widths };
}

// The page's only way to the PDF viewer: page elements and metrics, the
// coordinate frames, scrolling, zoom and the bytes to save. Every operation
// takes the view context and does nothing (or answers nothing) without one.
//
// Frames: a PDF position is in points (x from the left, y up from the bottom
// of its page, pages from 1); content coordinates are pixels in the scrolled
// content; frame coordinates are pixels from the visible top left of the
// scrolling element (content minus the scroll offsets).
import { PAGE_TO_SCREEN } from "../../replica/constants";
import type { PagePoint } from "../../replica/types";
import { contentToPdfPoint, measurePageLayout, pageAtContentPoint, pageBoxOf, pageNumberAtContentY } from "./page_layout";
import type { ViewContext } from "./view_context";

type Context = ViewContext | undefined;

export function getViewerDomReference(context: Context): HTMLDivElement | undefined {
  return context?.frame;
}

export function getPageDomReference(context: Context, page: number): HTMLElement | undefined {
  return context?.viewer.pageElement(page);
}

export function getPageCount(context: Context): number {
  return context?.viewer.pageCount ?? 0;
}

export function getCurrentPage(context: Context): number {
  return context?.viewer.currentPage ?? 1;
}

export function getZoomLevel(context: Context): number {
  return context?.viewer.currentZoom ?? 1;
}

// The page's height in points.
export function getPageHeight(context: Context, page: number): number | undefined {
  const element = getPageDomReference(context, page);
  if (!context || !element) return undefined;
  return element.clientHeight / context.viewer.currentZoom / PAGE_TO_SCREEN;
}

// The page's width in page pixels (pixels at zoom 1).
export function getPageWidth(context: Context, page: number): number | undefined {
  const element = getPageDomReference(context, page);
  if (!context || !element) return undefined;
  return element.clientWidth / context.viewer.currentZoom;
}

export function getPageViewportYPosition(context: Context): number {
  return context?.frame.scrollTop ?? 0;
}

export function setViewportYPosition(context: Context, y: number, smooth = true): void {
  context?.frame.scrollTo({ top: Math.max(0, y), behavior: smooth ? "smooth" : "auto" });
}

// The content y of a PDF y on a page (the page clamped to the page count).
export function getViewerYFromPDFYPageOffset(context: Context, y: number, page: number): number | undefined {
  const count = getPageCount(context);
  if (!context || count === 0) return undefined;
  const clamped = Math.min(Math.max(Math.round(page), 1), count);
  const element = getPageDomReference(context, clamped)!;
  const box = pageBoxOf(element);
  const height = box.height / context.viewer.currentZoom / PAGE_TO_SCREEN;
  return box.top + (height - y) * PAGE_TO_SCREEN * context.viewer.currentZoom;
}

// The PDF y on a page of a content y.
export function getPDFYPageOffsetFromViewerY(context: Context, viewerY: number, page: number): number | undefined {
  const element = getPageDomReference(context, page);
  if (!context || !element) return undefined;
  const box = pageBoxOf(element);
  const scale = PAGE_TO_SCREEN * context.viewer.currentZoom;
  return box.height / scale - (viewerY - box.top) / scale;
}

// The last page whose top lies above a content y.
export function getPDFPageNumberFromViewerY(context: Context, viewerY: number): number {
  return context ? pageNumberAtContentY(measurePageLayout(context.viewer), viewerY) : 1;
}

export function frameToContent(context: ViewContext, point: { x: number; y: number }) {
  return { x: point.x + context.frame.scrollLeft, y: point.y + context.frame.scrollTop };
}

export function contentToFrame(context: ViewContext, point: { x: number; y: number }) {
  return { x: point.x - context.frame.scrollLeft, y: point.y - context.frame.scrollTop };
}

// A pointer's client coordinates to frame coordinates.
export function clientToFrame(context: ViewContext, clientX: number, clientY: number) {
  const rect = context.frame.getBoundingClientRect();
  return { x: clientX - rect.left, y: clientY - rect.top };
}

// The PDF position under a frame point, or nothing when no page is there.
export function getPDFCoordinatesFromIframeCoordinate(context: Context, point: { x: number; y: number }): PagePoint | undefined {
  if (!context) return undefined;
  const layout = measurePageLayout(context.viewer);
  const at = frameToContent(context, point);
  const page = pageAtContentPoint(layout, at.x, at.y);
  return page === undefined ? undefined : contentToPdfPoint(layout, page, at.x, at.y);
}

// The frame point of a PDF position.
export function getViewerCoordinatesFromPDFCoordinates(context: Context, point: PagePoint) {
  const element = getPageDomReference(context, point.page);
  if (!context || !element) return undefined;
  const box = pageBoxOf(element);
  const scale = PAGE_TO_SCREEN * context.viewer.currentZoom;
  const height = box.height / scale;
  return contentToFrame(context, { x: box.left + point.x * scale, y: box.top + (height - point.y) * scale });
}

// The script's bytes, whole: unchanged, or re-saved with the viewer's annotation edits.
export async function getPDFDataPromise(context: Context): Promise<Uint8Array | undefined> {
  return context?.viewer.wholeBytes();
}

// The PDF a save sends: null when the core keeps it unchanged, nothing when
// it cannot be read.
export async function getPDFDataToSave(context: Context): Promise<Uint8Array | null | undefined> {
  return context?.viewer.bytesToSave();
}

// Leaves the viewer's annotation editing.
export function changeAnnotationEditorMode(context: Context): void {
  context?.viewer.setAnnotationTool(0);
}

export function zoomIn(context: Context): void {
  context?.viewer.zoomIn();
}

export function zoomOut(context: Context): void {
  context?.viewer.zoomOut();
}

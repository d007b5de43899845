// The script window's viewer, made as soon as the page knows the document's
// script and opened on it at once, in elements of its own that are not yet
// in the window: the library takes the script and lays its pages out while
// the page's replica takes the core's documents in. The script view, once it
// mounts, adopts the viewer with its elements, names the user's zoom and
// page 1 is drawn, instead of making a viewer and opening the script then.
import { ScriptViewer } from "./script_viewer";
import type { ScriptSource } from "./script_source";

export interface ViewerElements {
  // The scrolling element.
  frame: HTMLDivElement;
  // The scrolled content: the pages, and the layers the view draws over them.
  content: HTMLDivElement;
  // The library's pages.
  pages: HTMLDivElement;
}

export interface OpeningViewer {
  viewer: ScriptViewer;
  elements: ViewerElements;
  // Settles once the viewer has the script (or could not open it).
  opening: Promise<unknown>;
}

export function createViewerElements(): ViewerElements {
  const frame = document.createElement("div");
  frame.id = "viewerContainer";
  frame.className = "viewer-container";
  frame.tabIndex = -1;
  const content = document.createElement("div");
  content.id = "customDocumentContainer";
  content.className = "document-content";
  const pages = document.createElement("div");
  pages.className = "pdfViewer";
  content.append(pages);
  frame.append(content);
  return { frame, content, pages };
}

// A viewer opening `script`; without `zoom` its pages wait for `showAt`.
export function openViewer(script: ScriptSource, zoom?: number): OpeningViewer {
  const elements = createViewerElements();
  const viewer = new ScriptViewer({ container: elements.frame, viewer: elements.pages, zoom });
  const opening = viewer.open(script);
  // Whoever adopts the viewer hears how the opening went.
  opening.catch(() => undefined);
  return { viewer, elements, opening };
}

let early: { script: ScriptSource; opening: OpeningViewer } | undefined;

// Opens the page's viewer on the document's script ahead of the view (once).
export function openViewerEarly(script: ScriptSource): void {
  early ??= { script, opening: openViewer(script) };
}

// The viewer opened ahead on this very script, handed out once.
export function takeEarlyViewer(script: ScriptSource): OpeningViewer | undefined {
  if (early?.script !== script) return undefined;
  const { opening } = early;
  early = undefined;
  return opening;
}

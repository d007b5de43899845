// One PDF viewer over a script: the library's page viewer with its event
// bus, link service, find controller and annotation editor, set up the way
// the script view needs them, and the few notifications the view listens to.
import { pdfjsLib, VIEWER_ANNOTATION_MODE, type PDFDocumentProxy } from "./pdfjs";
import { EventBus, PDFFindController, PDFLinkService, PDFViewer, RenderingStates } from "./pdfjs_viewer";
import { markStart } from "../start_marks";
import { drawCanvasDark, isDrawnDark } from "./dark_pages";
import { DRAWING_READ_AHEAD_BYTES, openScript, readCorePdf, type ScriptSource } from "./script_source";
import { ViewerL10n } from "./viewer_l10n";

export type ViewerChange =
  // The pages exist (with their sizes) or were laid out anew.
  | "layout"
  | "page"
  | "zoom"
  | "rendered"
  | "annotations";

// What the viewer's annotation editor offers the page's undo journal.
export interface AnnotationEditor {
  undo(): void;
  redo(): void;
  addCommands(params: { type?: number; overwriteIfSameType?: boolean; [key: string]: unknown }): void;
  cleanUndoStack(type: number): void;
}

export interface AnnotationStates {
  canUndo: boolean;
  canRedo: boolean;
}

// What the viewer reads of the library's page views and their detail views.
interface DrawingView {
  canvas: HTMLCanvasElement | null;
  renderingState: number;
}

interface RedrawablePageView extends DrawingView {
  reset(options: Record<string, boolean>): void;
  destroy(): void;
}

export interface ScriptViewerOptions {
  container: HTMLDivElement;
  viewer: HTMLDivElement;
  // The zoom the pages first show at (1 = 100 %); without it the pages are
  // laid out and drawn once `showAt` names it.
  zoom?: number;
}

// The viewer's own zoom limits.
export const MIN_ZOOM = 0.1;
export const MAX_ZOOM = 10;

// Pages this far from the current page keep their drawing, finished or under
// way (the next and previous pages are drawn ahead); so do the pages in sight.
const PAGES_IN_REACH = 2;

export class ScriptViewer {
  readonly eventBus: EventBus;
  readonly linkService: PDFLinkService;
  readonly findController: PDFFindController;
  readonly pdfViewer: PDFViewer;
  readonly container: HTMLDivElement;
  private document: PDFDocumentProxy | undefined;
  private loading: ReturnType<typeof pdfjsLib.getDocument> | undefined;
  private opened: ScriptSource | undefined;
  private readAhead: ((bytes: number) => void) | undefined;
  private editor: AnnotationEditor | undefined;
  private states: AnnotationStates = { canUndo: false, canRedo: false };
  private readonly listeners = new Set<(change: ViewerChange, detail?: number) => void>();
  private readonly editorListeners = new Set<(editor: AnnotationEditor | undefined) => void>();
  private readonly l10n = new ViewerL10n();
  private scrollMatches = true;
  private zoom: number;
  private zoomKnown: boolean;
  private pagesLaidOut = false;
  private closed = false;
  // Pages whose drawing began: they hold a canvas, finished or half-drawn.
  private readonly drawn = new Set<number>();
  // Until the view's first paint only the current page is drawn (see drawCurrentPageFirst).
  private currentPageAlone = true;
  // Whether the pages are drawn dark (see ./dark_pages).
  private dark = false;

  constructor(options: ScriptViewerOptions) {
    this.container = options.container;
    this.zoom = options.zoom ?? 1;
    this.zoomKnown = options.zoom !== undefined;
    this.eventBus = new EventBus();
    // External links are drawn without a target; only the document's own remain.
    this.linkService = new PDFLinkService({ eventBus: this.eventBus });
    this.linkService.externalLinkEnabled = false;
    this.findController = new PDFFindController({ eventBus: this.eventBus, linkService: this.linkService });
    this.keepFindFromScrolling();
    this.pdfViewer = new PDFViewer({
      container: options.container,
      viewer: options.viewer,
      eventBus: this.eventBus,
      linkService: this.linkService,
      findController: this.findController,
      annotationMode: VIEWER_ANNOTATION_MODE,
      annotationEditorMode: pdfjsLib.AnnotationEditorType.NONE,
      textLayerMode: 1,
      removePageBorders: false,
      l10n: this.l10n as unknown as ConstructorParameters<typeof PDFViewer>[0]["l10n"],
    });
    this.linkService.setViewer(this.pdfViewer);
    this.listen();
    this.drawCurrentPageFirst();
  }

  // Opens the script: bytes of the page's own (kept unchanged for saving),
  // or the core's PDF read in ranges as the pages are drawn.
  async open(source: ScriptSource): Promise<PDFDocumentProxy> {
    markStart("script-viewer:open");
    this.opened = source;
    const { task, failed, readAhead } = openScript(source);
    this.loading = task;
    this.readAhead = readAhead;
    const document = await (failed ? Promise.race([task.promise, failed]) : task.promise);
    if (this.closed) {
      void task.destroy();
      throw new Error("The viewer was closed while the script loaded");
    }
    markStart("script-viewer:document-loaded");
    this.document = document;
    this.pdfViewer.setDocument(document);
    this.linkService.setDocument(document, null);
    return document;
  }

  get pdfDocument(): PDFDocumentProxy | undefined {
    return this.document;
  }

  get source(): ScriptSource | undefined {
    return this.opened;
  }

  // The bytes the page opened, when they are its own.
  get loadedBytes(): Uint8Array | undefined {
    return this.opened?.kind === "page" ? this.opened.bytes : undefined;
  }

  // The script as it was opened, whole (the core's PDF fetched for it).
  async originalBytes(): Promise<Uint8Array | undefined> {
    if (!this.opened) return undefined;
    return this.opened.kind === "page" ? this.opened.bytes : readCorePdf();
  }

  get pageCount(): number {
    return this.document ? this.pdfViewer.pagesCount : 0;
  }

  get currentPage(): number {
    return this.pdfViewer.currentPageNumber;
  }

  set currentPage(page: number) {
    this.pdfViewer.currentPageNumber = page;
  }

  get currentZoom(): number {
    return this.zoom;
  }

  setZoom(zoom: number): void {
    const clamped = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
    if (this.document) this.pdfViewer.currentScale = clamped;
    else this.zoom = clamped;
  }

  // Shows the pages at the zoom (their layout kept for it when they are laid
  // out later) once `place` has put the viewer's elements in the window, and
  // draws the pages in sight. The pages are resized before they are placed,
  // where a change of every page's size lays nothing out.
  showAt(zoom: number, place: () => void): void {
    this.zoom = Math.min(MAX_ZOOM, Math.max(MIN_ZOOM, zoom));
    this.zoomKnown = true;
    if (this.pagesLaidOut) this.pdfViewer.currentScale = this.zoom;
    place();
    if (this.pagesLaidOut) this.pdfViewer.update();
  }

  // The view's first paint is on screen: the other pages in sight and the
  // ones drawn ahead are drawn from now on.
  drawAllPages(): void {
    if (!this.currentPageAlone) return;
    this.currentPageAlone = false;
    if (this.document && !this.closed) this.pdfViewer.update();
  }

  zoomIn(): void {
    if (this.document) this.pdfViewer.increaseScale();
  }

  zoomOut(): void {
    if (this.document) this.pdfViewer.decreaseScale();
  }

  // The page's element (pages from 1), once the pages exist.
  pageElement(page: number): HTMLElement | undefined {
    if (!this.document || page < 1 || page > this.pageCount) return undefined;
    return this.pdfViewer.getPageView(page - 1)?.div as HTMLElement | undefined;
  }

  // A page's size in points as it is shown (rotation applied), from the PDF
  // itself, so it is known while the view is hidden.
  pageSizePoints(page: number): { width: number; height: number } | undefined {
    if (!this.document || page < 1 || page > this.pageCount) return undefined;
    const viewport = (this.pdfViewer.getPageView(page - 1) as { viewport?: { viewBox: number[]; rotation: number } } | undefined)?.viewport;
    if (!viewport) return undefined;
    const [x1 = 0, y1 = 0, x2 = 0, y2 = 0] = viewport.viewBox;
    const [width, height] = [Math.abs(x2 - x1), Math.abs(y2 - y1)];
    return viewport.rotation % 180 === 0 ? { width, height } : { width: height, height: width };
  }

  // Whether the page's content is drawn.
  pageRendered(page: number): boolean {
    const view = this.pdfViewer.getPageView(page - 1) as { renderingState?: number } | undefined;
    return view?.renderingState === RenderingStates.FINISHED;
  }

  // Draws the pages dark or light from now on: the pages drawn already take
  // the dark colours at once, or are drawn again light (those in sight keep
  // their drawing until the new one is done, the others draw when seen).
  // The container carries the state for the view's styles.
  setDarkPages(dark: boolean): void {
    if (dark === this.dark) return;
    this.dark = dark;
    this.container.toggleAttribute("data-dark-content", dark);
    if (!this.document || this.closed) return;
    if (dark) this.darkenFinishedDrawings();
    else this.drawDarkPagesAgain();
  }

  // Labels the pages (and whatever else of the viewer's carries a text to
  // translate), and keeps doing so for pages made later.
  translateLabels(): void {
    if (!this.closed) void this.l10n.translate(this.container);
  }

  // ---- annotation editing ----

  get annotationEditor(): AnnotationEditor | undefined {
    return this.editor;
  }

  get annotationStates(): AnnotationStates {
    return this.states;
  }

  // Whether the viewer holds annotation edits that saving must write into the PDF.
  get hasAnnotationEdits(): boolean {
    return (this.document?.annotationStorage.size ?? 0) > 0;
  }

  // The script whole, with the annotation edits written into it.
  async wholeBytes(): Promise<Uint8Array | undefined> {
    if (!this.document) return undefined;
    if (!this.hasAnnotationEdits) return this.originalBytes();
    return this.document.saveDocument();
  }

  // What a save sends: null when the core already keeps this very PDF (it
  // writes its own bytes), otherwise the bytes it lacks.
  async bytesToSave(): Promise<Uint8Array | null | undefined> {
    if (!this.document || !this.opened) return undefined;
    if (!this.hasAnnotationEdits && this.opened.kind === "core") return null;
    return this.wholeBytes();
  }

  // 0: no tool; other values are the library's editor types.
  setAnnotationTool(mode: number): void {
    if (!this.document) return;
    if (this.annotationTool === mode) return;
    try {
      this.pdfViewer.annotationEditorMode = { mode };
    } catch {
      // The document forbids editing, or the editor is not ready yet.
    }
  }

  get annotationTool(): number {
    // The getter answers the mode number; its declared type is the setter's argument.
    return this.pdfViewer.annotationEditorMode as unknown as number;
  }

  onEditor(listener: (editor: AnnotationEditor | undefined) => void): () => void {
    this.editorListeners.add(listener);
    return () => this.editorListeners.delete(listener);
  }

  // ---- find ----

  // Highlights every match of the query on the pages without moving the view.
  highlightAll(query: string): void {
    this.scrollMatches = false;
    this.eventBus.dispatch("find", {
      source: this,
      type: "",
      query,
      caseSensitive: false,
      entireWord: false,
      highlightAll: true,
      findPrevious: false,
      matchDiacritics: false,
    });
  }

  clearHighlights(): void {
    this.eventBus.dispatch("findbarclose", { source: this });
  }

  // ---- notifications ----

  subscribe(listener: (change: ViewerChange, detail?: number) => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  close(): void {
    this.closed = true;
    this.listeners.clear();
    this.editorListeners.clear();
    this.pdfViewer.setDocument(null as unknown as PDFDocumentProxy);
    void this.l10n.destroy();
    this.linkService.setDocument(null, null);
    void this.loading?.destroy();
    this.loading = undefined;
    this.document = undefined;
  }

  private emit(change: ViewerChange, detail?: number): void {
    for (const listener of [...this.listeners]) listener(change, detail);
  }

  private listen(): void {
    const bus = this.eventBus;
    bus.on("pagesinit", () => {
      markStart("script-viewer:pages-init");
      this.pagesLaidOut = true;
      if (this.zoomKnown) this.pdfViewer.currentScale = this.zoom;
      this.emit("layout");
    });
    bus.on("pagechanging", (e: { pageNumber: number }) => this.emit("page", e.pageNumber));
    bus.on("scalechanging", (e: { scale: number }) => {
      this.zoom = e.scale;
      this.emit("zoom", e.scale);
    });
    bus.on("pagerender", (e: { pageNumber: number }) => {
      // The first drawing of page 1, for the script view's benchmark.
      if (e.pageNumber === 1) markStart("script-viewer:page-1-render-started");
      this.drawn.add(e.pageNumber);
    });
    bus.on("pagerendered", (e: { pageNumber: number; source?: { canvas?: HTMLCanvasElement | null } }) => {
      if (e.pageNumber === 1) markStart("script-viewer:page-1-rendered");
      this.readAhead?.(DRAWING_READ_AHEAD_BYTES);
      // In the same task as the drawing took the canvas's place: no frame shows it light.
      if (this.dark && e.source?.canvas) drawCanvasDark(e.source.canvas);
      this.releaseDrawingData(e.pageNumber);
      this.emit("rendered", e.pageNumber);
    });
    bus.on("updateviewarea", () => this.dropDrawingsOutOfReach());
    bus.on("rotationchanging", () => this.emit("layout"));
    bus.on("annotationeditoruimanager", (e: { uiManager: AnnotationEditor }) => {
      this.editor = e.uiManager;
      for (const listener of [...this.editorListeners]) listener(this.editor);
    });
    bus.on("editingstateschanged", (e: { details: { hasSomethingToUndo?: boolean; hasSomethingToRedo?: boolean } }) => {
      this.states = {
        canUndo: e.details.hasSomethingToUndo ?? this.states.canUndo,
        canRedo: e.details.hasSomethingToRedo ?? this.states.canRedo,
      };
      this.emit("annotations");
    });
    bus.on("annotationeditormodechanged", () => this.emit("annotations"));
  }

  // A drawn page keeps its pixels in its canvas; the library would also keep
  // the page's decoded images (a scan at its full resolution, several times
  // the canvas) until the page leaves its buffer of ten. They are let go at
  // once: a later drawing (a zoom) has the worker decode them again.
  private releaseDrawingData(page: number): void {
    (this.pdfViewer.getPageView(page - 1) as { pdfPage?: { cleanup(): boolean } } | undefined)?.pdfPage?.cleanup();
  }

  // The library keeps the drawings of the last ten pages it drew, and a
  // drawing overtaken by the scroll only pauses, holding its half-drawn
  // canvas while it waits to be seen again. Once a page is out of reach of
  // the view (not in sight, further than PAGES_IN_REACH from the current
  // page) its canvas, text layer and drawing are let go, as the library does
  // with the eleventh page, and it is drawn anew if it comes back.
  private dropDrawingsOutOfReach(): void {
    const current = this.pdfViewer.currentPageNumber;
    const inSight = this.pagesInSight();
    for (const page of this.drawn) {
      if (inSight.has(page) || Math.abs(page - current) <= PAGES_IN_REACH) continue;
      this.drawn.delete(page);
      const view = this.pdfViewer.getPageView(page - 1) as { renderingState: number; destroy(): void } | undefined;
      if (view && view.renderingState !== RenderingStates.INITIAL) view.destroy();
    }
  }

  // Every canvas of a drawn page that holds a finished drawing (one kept
  // from an earlier zoom included), not the ones a drawing under way still
  // paints into: those take the colours when their drawing ends.
  private darkenFinishedDrawings(): void {
    const underWay = new Set<HTMLCanvasElement>();
    for (const page of this.drawn) {
      for (const view of this.drawingViews(page)) {
        if (view.canvas && (view.renderingState === RenderingStates.RUNNING || view.renderingState === RenderingStates.PAUSED)) underWay.add(view.canvas);
      }
    }
    for (const canvas of this.container.querySelectorAll<HTMLCanvasElement>(".pdfViewer .canvasWrapper canvas")) {
      if (!underWay.has(canvas) && !isDrawnDark(canvas)) drawCanvasDark(canvas);
    }
  }

  // Dark pixels cannot be turned back: a finished page in sight is drawn
  // again with its layers kept and its dark drawing shown until then (as the
  // library redraws a page for its annotation editing; a page waiting to be
  // drawn at a new zoom, or being drawn, ends light anyway); the other pages
  // let their drawing go, as far pages do, and are drawn when they come in sight.
  private drawDarkPagesAgain(): void {
    const inSight = this.pagesInSight();
    for (const page of this.drawn) {
      const view = this.pdfViewer.getPageView(page - 1) as RedrawablePageView | undefined;
      if (!view) continue;
      if (!inSight.has(page)) {
        this.drawn.delete(page);
        view.destroy();
      } else if (view.renderingState === RenderingStates.FINISHED) {
        view.reset({ keepAnnotationLayer: true, keepAnnotationEditorLayer: true, keepXfaLayer: true, keepTextLayer: true, keepCanvasWrapper: true });
      }
    }
    this.pdfViewer.update();
  }

  // The page's view and, at a large zoom, the view that draws the part in sight in detail.
  private drawingViews(page: number): DrawingView[] {
    const view = this.pdfViewer.getPageView(page - 1) as (DrawingView & { detailView?: DrawingView | null }) | undefined;
    if (!view) return [];
    return view.detailView ? [view, view.detailView] : [view];
  }

  private pagesInSight(): Set<number> {
    return (this.pdfViewer as unknown as { _getVisiblePages(): { ids: Set<number> } })._getVisiblePages().ids;
  }

  // The library draws the next page in sight (or ahead) as soon as the current
  // one is drawn: on the page's main thread that is a second scan shrunk and
  // painted, which would hold up the cues and the frame that show page 1.
  // Until drawAllPages() its queue offers only the current page.
  private drawCurrentPageFirst(): void {
    type Pick = (...args: unknown[]) => { id?: number; pageView?: { id?: number } } | null;
    const queue = this.pdfViewer.renderingQueue as unknown as { getHighestPriority: Pick } | undefined;
    if (!queue) return;
    const pick = queue.getHighestPriority.bind(queue);
    queue.getHighestPriority = (...args) => {
      const view = pick(...args);
      if (!view || !this.currentPageAlone) return view;
      return (view.id ?? view.pageView?.id) === this.pdfViewer.currentPageNumber ? view : null;
    };
  }

  // The find controller scrolls to its selected match; the page's Find only
  // highlights, and moves the view itself when a result is chosen.
  private keepFindFromScrolling(): void {
    const controller = this.findController as unknown as { _scrollMatches: boolean };
    let value = false;
    Object.defineProperty(controller, "_scrollMatches", {
      configurable: true,
      get: () => value && this.scrollMatches,
      set: (next: boolean) => (value = next),
    });
  }
}

// Composes the annotated script: the show's script PDF with its cues drawn in
// as vector graphics and text, page by page in the order the option asks for.
import fontkit from "@pdf-lib/fontkit";
import { degrees, PDFArray, PDFDict, PDFDocument, PDFName, PDFNumber, type PDFFont, type PDFPage } from "pdf-lib";

import type { PdfExportSettings } from "../../../replica/types";
import { drawCueSheet, drawScriptLayer, drawTitlePage, inFrame } from "./draw_layers";
import { isEmpty, layersByPage, type ExportShow, type PageLayers } from "./export_layers";
import { apply, displayToPage, pageGeometry, pageToDisplay, type Matrix, type PageGeometry } from "./page_geometry";
import { pagePlan, type PlanEntry } from "./page_plan";
import { concatBytes } from "../../../bridge/byte_values";
import { copyPagesSharingBytes, embedPageSharingBytes, loadSharingBytes, saveInParts } from "./shared_stream_bytes";

export interface ComposeInput {
  source: Uint8Array;
  show: ExportShow;
  settings: PdfExportSettings;
  // The document's name, the title page's heading.
  title: string;
  font: Uint8Array;
  // Called before each page that needs drawing; false stops the export.
  step?: (done: number, total: number) => boolean | Promise<boolean>;
  // For the preview: only the title page, or only the pages of one source page.
  only?: number | "title";
  // The source already read (loadSourcePdf): the preview and the export read it once.
  parsed?: PDFDocument;
}

// The document's streams stay views into `bytes`, which must not change while it is used.
export function loadSourcePdf(bytes: Uint8Array): Promise<PDFDocument> {
  return loadSharingBytes(bytes);
}

function keeps(only: ComposeInput["only"], entry: PlanEntry): boolean {
  if (only === undefined) return true;
  return entry.kind === "title" ? only === "title" : entry.page === only;
}

// The writer's default page size (US Letter), for a title page of an empty PDF.
const DEFAULT_PAGE: [number, number] = [612, 792];

// Annotation entries whose numbers are coordinate pairs.
const POINT_ENTRIES = ["Rect", "L", "QuadPoints", "Vertices", "LE", "LLE", "LLO", "CL"];

function mapPairs(array: PDFArray, matrix: Matrix): void {
  const values = array.asArray();
  if (values.length % 2 !== 0 || !values.every((value) => value instanceof PDFNumber)) return;
  for (let i = 0; i < values.length; i += 2) {
    const [x, y] = apply(matrix, (values[i] as PDFNumber).asNumber(), (values[i + 1] as PDFNumber).asNumber());
    array.set(i, PDFNumber.of(x));
    array.set(i + 1, PDFNumber.of(y));
  }
}

// Moves a copied page's annotations onto `target`, turned as the page was.
function carryAnnotations(copied: PDFPage, target: PDFPage, matrix: Matrix): void {
  const annots = copied.node.Annots();
  if (!annots) return;
  const context = target.doc.context;
  for (let i = 0; i < annots.size(); i++) {
    const annotation = annots.lookupMaybe(i, PDFDict);
    if (!annotation) continue;
    for (const key of POINT_ENTRIES) {
      const entry = annotation.lookupMaybe(PDFName.of(key), PDFArray);
      if (entry) mapPairs(entry, matrix);
    }
    const rect = annotation.lookupMaybe(PDFName.of("Rect"), PDFArray);
    if (rect && rect.size() === 4) {
      // A turned rectangle keeps its corners in order: lower-left, upper-right.
      const [x1, y1, x2, y2] = rect.asArray().map((value) => (value as PDFNumber).asNumber()) as [number, number, number, number];
      rect.set(0, PDFNumber.of(Math.min(x1, x2)));
      rect.set(1, PDFNumber.of(Math.min(y1, y2)));
      rect.set(2, PDFNumber.of(Math.max(x1, x2)));
      rect.set(3, PDFNumber.of(Math.max(y1, y2)));
    }
    const ink = annotation.lookupMaybe(PDFName.of("InkList"), PDFArray);
    if (ink) {
      for (let j = 0; j < ink.size(); j++) {
        const stroke = ink.lookupMaybe(j, PDFArray);
        if (stroke) mapPairs(stroke, matrix);
      }
    }
    if (annotation.has(PDFName.of("P"))) annotation.set(PDFName.of("P"), target.ref);
  }
  target.node.set(PDFName.of("Annots"), context.obj(annots.asArray()));
}

// The drawPage placement that shows a page upright at the origin: the page's
// turn undone about the right corner (see pageToDisplay).
function uprightPlacement(geometry: PageGeometry) {
  const { box, turn } = geometry;
  const at: Record<number, [number, number]> = { 0: [0, 0], 90: [0, box.width], 180: [box.width, box.height], 270: [box.height, 0] };
  const [x, y] = at[turn]!;
  return { x, y, rotate: degrees((360 - turn) % 360), width: box.width, height: box.height };
}

interface GlyphSource {
  layout(text: string): { glyphs: unknown[] };
  glyphForCodePoint(codePoint: number): unknown;
}

// The font's glyphs looked up character by character from its character map
// instead of shaping every text: shaping costs most of an export of thousands
// of cues, and the cue texts need no ligatures or kerning to read right.
// (Scripts that join their letters would need the shaping back.)
function withPlainLayout(font: PDFFont): PDFFont {
  const source = (font as unknown as { embedder: { font: GlyphSource } }).embedder.font;
  const glyphs = new Map<number, unknown>();
  const glyphOf = (char: string) => {
    const codePoint = char.codePointAt(0)!;
    let glyph = glyphs.get(codePoint);
    if (glyph === undefined) glyphs.set(codePoint, (glyph = source.glyphForCodePoint(codePoint)));
    return glyph;
  };
  source.layout = (text: string) => ({ glyphs: Array.from(text, glyphOf) });
  return font;
}

class Composer {
  private done = 0;
  constructor(
    private readonly input: ComposeInput,
    private readonly source: PDFDocument,
    private readonly result: PDFDocument,
    private readonly font: PDFFont,
    private readonly layers: Map<number, PageLayers>,
    private readonly total: number,
  ) {}

  async step(): Promise<boolean> {
    this.done += 1;
    return (await this.input.step?.(this.done, this.total)) ?? true;
  }

  title(): void {
    const first = this.source.getPageCount() > 0 ? pageGeometry(this.source.getPage(0)) : undefined;
    const page = this.result.addPage(first ? [first.displayWidth, first.displayHeight] : DEFAULT_PAGE);
    drawTitlePage(page, this.font, this.input.title);
  }

  script(copied: PDFPage, page: number): void {
    const target = this.result.addPage(copied);
    const layers = this.input.settings.printWithCues === "none" ? undefined : this.layers.get(page);
    if (isEmpty(layers, "script")) return;
    inFrame(target, displayToPage(pageGeometry(target)), () => drawScriptLayer(target, this.font, layers!));
  }

  sheet(page: number): void {
    const geometry = pageGeometry(this.source.getPage(page - 1));
    const size = { width: geometry.displayWidth, height: geometry.displayHeight };
    const target = this.result.addPage([size.width, size.height]);
    const layers = this.layers.get(page);
    if (isEmpty(layers, "sheet")) return;
    drawCueSheet(target, this.font, layers!, page, size, 0, null);
  }

  async landscape(copied: PDFPage, page: number): Promise<void> {
    const geometry = pageGeometry(copied);
    const { box } = geometry;
    const size = { width: geometry.displayWidth, height: geometry.displayHeight };
    const target = this.result.addPage([2 * size.width, size.height]);
    const embedded = await embedPageSharingBytes(this.result, copied, {
      left: box.left,
      bottom: box.bottom,
      right: box.left + box.width,
      top: box.bottom + box.height,
    });
    target.drawPage(embedded, uprightPlacement(geometry));
    carryAnnotations(copied, target, pageToDisplay(geometry));
    const layers = this.layers.get(page);
    if (!isEmpty(layers, "script")) drawScriptLayer(target, this.font, layers!);
    if (!isEmpty(layers, "sheet")) drawCueSheet(target, this.font, layers!, page, size, size.width, 0);
  }
}

// Marks on the page's timeline that the export benchmark reads: the export
// begun, every page drawn, the file laid out in its parts.
export const EXPORT_MARKS = { start: "pdf-export-start", drawn: "pdf-export-drawn", written: "pdf-export-written" } as const;

// The exported bytes, or null when a step said stop.
export async function composeAnnotatedPdf(input: ComposeInput): Promise<Uint8Array | null> {
  const parts = await composeAnnotatedParts(input);
  return parts && (parts.length === 1 ? parts[0]! : concatBytes(parts));
}

// The exported file as parts to be written one after another (the source's
// page images among them, shared rather than copied), or null when a step said stop.
export async function composeAnnotatedParts(input: ComposeInput): Promise<Uint8Array[] | null> {
  if (input.settings.printWithCues === "none" && input.only === undefined) return [input.source];
  const source = input.parsed ?? (await loadSourcePdf(input.source));
  const result = await PDFDocument.create();
  result.registerFontkit(fontkit);
  const font = withPlainLayout(await result.embedFont(input.font, { subset: true }));
  const plan = pagePlan(input.settings, source.getPageCount()).filter((entry) => keeps(input.only, entry));
  const composer = new Composer(input, source, result, font, layersByPage(input.show, input.settings.includeOnlyVisibleCues), plan.length);
  // The source pages in one pass, so that shared resources are copied once.
  const wanted = typeof input.only === "number" ? [input.only - 1] : input.only === "title" ? [] : source.getPageIndices();
  const copies = await copyPagesSharingBytes(result, source, wanted);
  const copied = new Map(wanted.map((index, i) => [index + 1, copies[i]!]));
  for (const entry of plan) {
    if (!(await composer.step())) return null;
    if (entry.kind === "title") composer.title();
    else if (entry.kind === "script") composer.script(copied.get(entry.page)!, entry.page);
    else if (entry.kind === "sheet") composer.sheet(entry.page);
    else await composer.landscape(copied.get(entry.page)!, entry.page);
  }
  if (input.only === undefined) performance.mark(EXPORT_MARKS.drawn);
  return saveInParts(result);
}

// Draws the export's layers onto a PDF page as vector graphics and real text
// (the embedded font), so the cue texts stay selectable and searchable.
import {
  appendBezierCurve,
  closePath,
  concatTransformationMatrix,
  fill,
  lineTo,
  moveTo,
  popGraphicsState,
  pushGraphicsState,
  rgb,
  setFillingColor,
  type Color,
  type PDFFont,
  type PDFPage,
} from "pdf-lib";

import type { BodyItem, HighlightItem, LabelItem, PageLayers } from "./export_layers";
import { PX } from "./export_layers";
import type { Matrix } from "./page_geometry";

// The script view's cue body, in page pixels (see script_view.css).
const BODY = { fontSize: 16, padX: 12, padY: 4, border: 4, radius: 10, minHeight: 42, maxWidth: 380, gap: 8 };
const LABEL_BACKGROUND = rgb(1, 1, 1);
const TITLE_SIZE = 28 * PX;
const FOOTER_SIZE = 12 * PX;
const FOOTER_MARGIN = 10 * PX;

export function colorOf(hex: string): Color {
  const match = /^#([0-9a-f]{6}|[0-9a-f]{3})/i.exec(hex)?.[1];
  if (!match) return rgb(0.62, 0.62, 0.62);
  const full = match.length === 3 ? [...match].map((c) => c + c).join("") : match;
  const channel = (at: number) => parseInt(full.slice(at, at + 2), 16) / 255;
  return rgb(channel(0), channel(2), channel(4));
}

// Characters the font lacks would stop the drawing: they become "?".
const characterSets = new WeakMap<PDFFont, Set<number>>();

function printable(font: PDFFont, text: string): string {
  let known = characterSets.get(font);
  if (!known) characterSets.set(font, (known = new Set(font.getCharacterSet())));
  let out = "";
  for (const char of text.replace(/[\r\n\t]+/g, " ")) out += known.has(char.codePointAt(0)!) ? char : "?";
  return out;
}

// Text widths by the characters' advances, each looked up once: the font's
// own measure shapes the whole text every time, which thousands of cues
// cannot afford. (Kerning is left out: a body may be a hair wider.)
const advances = new WeakMap<PDFFont, Map<string, number>>();

function widthOf(font: PDFFont, text: string, size: number): number {
  let table = advances.get(font);
  if (!table) advances.set(font, (table = new Map()));
  let units = 0;
  for (const char of text) {
    let advance = table.get(char);
    if (advance === undefined) table.set(char, (advance = font.widthOfTextAtSize(char, 1000)));
    units += advance;
  }
  return (units * size) / 1000;
}

// The longest start of `text` that fits `width`, ending in "..." when cut.
function fitted(font: PDFFont, text: string, size: number, width: number): string {
  if (widthOf(font, text, size) <= width) return text;
  const chars = [...text];
  let low = 0;
  let high = chars.length;
  while (low < high) {
    const mid = Math.ceil((low + high) / 2);
    if (widthOf(font, `${chars.slice(0, mid).join("")}...`, size) <= width) low = mid;
    else high = mid - 1;
  }
  return low === 0 ? "" : `${chars.slice(0, low).join("")}...`;
}

// Paths written as operators: parsing SVG path text for thousands of cues costs too much.
const KAPPA = 0.5523;

function fillRoundedRect(page: PDFPage, x: number, y: number, width: number, height: number, radius: number, color: Color): void {
  const r = Math.min(radius, width / 2, height / 2);
  const c = r * (1 - KAPPA);
  const right = x + width;
  const top = y + height;
  page.pushOperators(
    pushGraphicsState(),
    setFillingColor(color),
    moveTo(x + r, y),
    lineTo(right - r, y),
    appendBezierCurve(right - c, y, right, y + c, right, y + r),
    lineTo(right, top - r),
    appendBezierCurve(right, top - c, right - c, top, right - r, top),
    lineTo(x + r, top),
    appendBezierCurve(x + c, top, x, top - c, x, top - r),
    lineTo(x, y + r),
    appendBezierCurve(x, y + c, x + c, y, x + r, y),
    closePath(),
    fill(),
    popGraphicsState(),
  );
}

function fillTriangle(page: PDFPage, points: [number, number][], color: Color): void {
  const [first, ...rest] = points;
  page.pushOperators(
    pushGraphicsState(),
    setFillingColor(color),
    moveTo(...first!),
    ...rest.map((point) => lineTo(...point)),
    closePath(),
    fill(),
    popGraphicsState(),
  );
}

export interface BodyBox {
  left: number;
  bottom: number;
  width: number;
  height: number;
  label: string;
  notes: string;
  fontSize: number;
}

// A body's box and texts, kept inside a page `pageWidth` wide.
export function layoutBody(font: PDFFont, body: BodyItem, pageWidth: number): BodyBox {
  const s = body.scale * PX;
  const fontSize = BODY.fontSize * s;
  const label = printable(font, body.label);
  const labelWidth = widthOf(font, label, fontSize);
  const inner = (BODY.maxWidth - 2 * (BODY.padX + BODY.border)) * s;
  const room = Math.max(0, inner - labelWidth - BODY.gap * s);
  const notes = body.notes ? fitted(font, printable(font, body.notes), fontSize, room) : "";
  const textWidth = labelWidth + (notes ? BODY.gap * s + widthOf(font, notes, fontSize) : 0);
  const width = Math.min(BODY.maxWidth * s, textWidth + 2 * (BODY.padX + BODY.border) * s);
  const height = Math.max(BODY.minHeight * s, fontSize * 1.2 + 2 * (BODY.padY + BODY.border) * s);
  const left = body.x + width <= pageWidth ? body.x : Math.max(0, pageWidth - width);
  return { left, bottom: body.y - height / 2, width, height, label, notes, fontSize };
}

function drawBody(page: PDFPage, fonts: { regular: PDFFont }, body: BodyItem, box: BodyBox, dx: number): void {
  const s = body.scale * PX;
  const fillColor = colorOf(body.color);
  fillRoundedRect(page, dx + box.left, box.bottom, box.width, box.height, BODY.radius * s, fillColor);
  const ink = colorOf(body.ink);
  const baseline = box.bottom + box.height / 2 - box.fontSize * 0.35;
  const textLeft = dx + box.left + (BODY.padX + BODY.border) * s;
  page.drawText(box.label, { x: textLeft, y: baseline, size: box.fontSize, color: ink });
  // Bold by a thin stroke of the same ink would not survive text extraction; the label stays regular.
  if (box.notes) {
    const notesLeft = textLeft + widthOf(fonts.regular, box.label, box.fontSize) + BODY.gap * s;
    page.drawText(box.notes, { x: notesLeft, y: baseline, size: box.fontSize, color: ink });
  }
}

function drawArrow(page: PDFPage, from: [number, number], to: [number, number], color: Color, width: number): void {
  const [x1, y1] = from;
  const [x2, y2] = to;
  const length = Math.hypot(x2 - x1, y2 - y1);
  if (length < 1) return;
  const ux = (x2 - x1) / length;
  const uy = (y2 - y1) / length;
  const head = Math.min(6 * width, length / 2);
  const baseX = x2 - ux * head;
  const baseY = y2 - uy * head;
  page.drawLine({ start: { x: x1, y: y1 }, end: { x: baseX, y: baseY }, thickness: width, color, opacity: 0.9 });
  const half = head * 0.6;
  fillTriangle(
    page,
    [
      [x2, y2],
      [baseX - uy * half, baseY + ux * half],
      [baseX + uy * half, baseY - ux * half],
    ],
    color,
  );
}

function drawHighlight(page: PDFPage, item: HighlightItem): void {
  const color = colorOf(item.color);
  if (item.line) {
    page.drawRectangle({ x: item.left, y: item.bottom, width: item.width, height: item.height, color });
    return;
  }
  page.drawRectangle({
    x: item.left,
    y: item.bottom,
    width: item.width,
    height: item.height,
    color,
    opacity: 0.5,
    borderColor: color,
    borderWidth: 2 * PX,
  });
}

function drawLabel(page: PDFPage, font: PDFFont, item: LabelItem): void {
  const parts = item.members.map((member, index) => ({ text: printable(font, (index > 0 ? ", " : "") + member.text), color: member.color }));
  const textWidth = parts.reduce((sum, part) => sum + widthOf(font, part.text, item.fontSize), 0);
  const padX = item.circle ? 8 * PX * (item.fontSize / (16 * PX)) : 2 * PX;
  const height = item.fontSize * 1.15 + (item.circle ? 8 * PX * (item.fontSize / (16 * PX)) : 0);
  const outline = colorOf(item.members[0]?.color ?? "#000000");
  page.drawRectangle({
    x: item.x,
    y: item.y - height / 2,
    width: textWidth + 2 * padX,
    height,
    color: LABEL_BACKGROUND,
    opacity: 0.82,
    ...(item.circle ? { borderColor: outline, borderWidth: Math.max(1.5, 2 * (item.fontSize / (16 * PX))) * PX } : {}),
  });
  let x = item.x + padX;
  const baseline = item.y - item.fontSize * 0.35;
  for (const part of parts) {
    const color = colorOf(part.color);
    const width = widthOf(font, part.text, item.fontSize);
    page.drawText(part.text, { x, y: baseline, size: item.fontSize, color });
    if (item.strikethrough) {
      const y = item.y;
      page.drawLine({ start: { x, y }, end: { x: x + width, y }, thickness: Math.max(2 * PX, 0.15 * item.fontSize), color });
    }
    x += width;
  }
}

// Runs `draw` with the page's space turned so that it draws in display points.
export function inFrame(page: PDFPage, matrix: Matrix, draw: () => void): void {
  page.pushOperators(pushGraphicsState(), concatTransformationMatrix(...matrix));
  draw();
  page.pushOperators(popGraphicsState());
}

// Texts are drawn in the page's font, set once per layer: naming the font in
// each text would add an entry for it to the page's resources every time.
export function drawScriptLayer(page: PDFPage, font: PDFFont, layers: PageLayers): void {
  page.setFont(font);
  for (const item of layers.highlights) drawHighlight(page, item);
  for (const item of layers.labels) drawLabel(page, font, item);
}

// The cue sheet of a page: the bodies at their places, `dx` to the right of
// the frame's origin, with arrows towards their destinations. `scriptDx` is
// where the script page sits (beside the sheet, or null when it is a page of its own).
export function drawCueSheet(
  page: PDFPage,
  font: PDFFont,
  layers: PageLayers,
  pageNumber: number,
  size: { width: number; height: number },
  dx: number,
  scriptDx: number | null,
): void {
  page.setFont(font);
  const boxes = layers.bodies.map((body) => layoutBody(font, body, size.width));
  layers.bodies.forEach((body, index) => {
    const arrow = body.arrow;
    const box = boxes[index]!;
    if (!arrow) return;
    const from: [number, number] = [dx + box.left, box.bottom + box.height / 2];
    let to: [number, number];
    if (arrow.to.page === pageNumber) {
      to = scriptDx === null ? [dx, arrow.to.y] : [scriptDx + arrow.to.x, arrow.to.y];
    } else {
      // Off to an earlier page over the top edge, to a later one over the bottom edge.
      to = [from[0] - 20 * PX, arrow.to.page < pageNumber ? size.height : 0];
    }
    drawArrow(page, from, to, colorOf(arrow.color), 2 * PX * body.scale);
  });
  layers.bodies.forEach((body, index) => drawBody(page, { regular: font }, body, boxes[index]!, dx));
}

export function drawTitlePage(page: PDFPage, font: PDFFont, title: string): void {
  const { width, height } = page.getSize();
  const black = rgb(0, 0, 0);
  page.setFont(font);
  const text = fitted(font, printable(font, title), TITLE_SIZE, width - 40);
  const textWidth = widthOf(font, text, TITLE_SIZE);
  page.drawText(text, { x: (width - textWidth) / 2, y: height / 2 - TITLE_SIZE * 0.35, size: TITLE_SIZE, color: black });
  const footer = "Cues Generated by Orvelle";
  const footerWidth = widthOf(font, footer, FOOTER_SIZE);
  page.drawText(footer, { x: (width - footerWidth) / 2, y: FOOTER_MARGIN + FOOTER_SIZE * 0.25, size: FOOTER_SIZE, color: black });
}

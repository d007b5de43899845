// A source page as the script view shows it: its visible box (MediaBox cut by
// CropBox), its turn, and the affine maps between the displayed page (points,
// y up from the displayed bottom-left corner) and the page's own space.
import type { PDFPage } from "pdf-lib";

export type Turn = 0 | 90 | 180 | 270;

export interface Box {
  left: number;
  bottom: number;
  width: number;
  height: number;
}

export interface PageGeometry {
  box: Box;
  turn: Turn;
  displayWidth: number;
  displayHeight: number;
}

// [a b c d e f] as in a PDF "cm": x' = a·x + c·y + e, y' = b·x + d·y + f.
export type Matrix = readonly [number, number, number, number, number, number];

export function normaliseTurn(degrees: number): Turn {
  const turn = (((Math.round(degrees / 90) * 90) % 360) + 360) % 360;
  return turn as Turn;
}

export function visibleBox(media: Box, crop: Box | undefined): Box {
  if (!crop) return media;
  const left = Math.max(media.left, crop.left);
  const bottom = Math.max(media.bottom, crop.bottom);
  const right = Math.min(media.left + media.width, crop.left + crop.width);
  const top = Math.min(media.bottom + media.height, crop.bottom + crop.height);
  // Boxes that do not meet leave the MediaBox as it is.
  if (right <= left || top <= bottom) return media;
  return { left, bottom, width: right - left, height: top - bottom };
}

export function geometryOf(box: Box, degrees: number): PageGeometry {
  const turn = normaliseTurn(degrees);
  const sideways = turn === 90 || turn === 270;
  return { box, turn, displayWidth: sideways ? box.height : box.width, displayHeight: sideways ? box.width : box.height };
}

const asBox = (b: { x: number; y: number; width: number; height: number }): Box => ({
  left: Math.min(b.x, b.x + b.width),
  bottom: Math.min(b.y, b.y + b.height),
  width: Math.abs(b.width),
  height: Math.abs(b.height),
});

export function pageGeometry(page: PDFPage): PageGeometry {
  const media = asBox(page.getMediaBox());
  const hasCrop = page.node.CropBox() !== undefined;
  return geometryOf(visibleBox(media, hasCrop ? asBox(page.getCropBox()) : undefined), page.getRotation().angle);
}

// The displayed page into the page's own space: where a layer drawn upright
// at display size lands on a page that the viewer turns by `turn` clockwise.
export function displayToPage({ box, turn }: PageGeometry): Matrix {
  const right = box.left + box.width;
  const top = box.bottom + box.height;
  switch (turn) {
    case 0:
      return [1, 0, 0, 1, box.left, box.bottom];
    case 90:
      return [0, 1, -1, 0, right, box.bottom];
    case 180:
      return [-1, 0, 0, -1, right, top];
    case 270:
      return [0, -1, 1, 0, box.left, top];
  }
}

// The page's own space into the displayed page: the inverse of displayToPage,
// as the landscape option draws a turned page upright.
export function pageToDisplay(geometry: PageGeometry): Matrix {
  const [a, b, c, d, e, f] = displayToPage(geometry);
  // The linear part is a rotation: its inverse is its transpose.
  return [a, c, b, d, -(a * e + b * f), -(c * e + d * f)];
}

export function apply(m: Matrix, x: number, y: number): [number, number] {
  return [m[0] * x + m[2] * y + m[4], m[1] * x + m[3] * y + m[5]];
}

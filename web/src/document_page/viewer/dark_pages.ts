// The script drawn dark: a drawn page's pixels given the colours of the
// filter "invert(90%) hue-rotate(180deg) contrast(85%) brightness(100%)"
// once, when the page is drawn. As a CSS filter on the canvases the engine
// would compute it again over every page in sight for every frame of a
// scroll (the view is drawn without GPU compositing), and the engine's 2D
// context has no `filter` to apply it while copying.
//
// The steps are the engine's own, each rounded to a byte as it rounds them:
// invert (rounded down), the hue rotation's matrix in sRGB (rounded to
// nearest, clamped), contrast (rounded down); brightness(100%) changes
// nothing. Alpha is left as it is.

// invert(90%): c -> 0.9 - 0.8 c.
const INVERTED = Uint8Array.from({ length: 256 }, (_, c) => Math.floor(0.9 * 255 - 0.8 * c));
// contrast(85%): c -> 0.85 c + 0.5 (1 - 0.85).
const CONTRASTED = Uint8Array.from({ length: 256 }, (_, c) => Math.floor(0.85 * c + 0.075 * 255));
// hue-rotate(180deg) as the filter's matrix (cos = -1, sin = 0), in thousandths, by row.
const HUE_ROTATED = [
  [-574, 1430, 144],
  [426, 430, 144],
  [426, 1430, -856],
] as const;

function rotatedChannel(row: readonly [number, number, number], r: number, g: number, b: number): number {
  const sum = row[0] * r + row[1] * g + row[2] * b;
  if (sum <= 0) return 0;
  return Math.min(255, Math.floor((sum + 500) / 1000));
}

// A grey stays grey through the hue rotation (each row sums to 1): most of
// a script's pixels, paper, ink and scans, take one look-up.
const GREY = Uint8Array.from(INVERTED, (c) => CONTRASTED[c]!);

// RGBA bytes, in place.
export function darkenPixels(data: Uint8ClampedArray): void {
  const [red, green, blue] = HUE_ROTATED;
  for (let i = 0; i < data.length; i += 4) {
    const r0 = data[i]!;
    const g0 = data[i + 1]!;
    const b0 = data[i + 2]!;
    if (r0 === g0 && g0 === b0) {
      data[i] = data[i + 1] = data[i + 2] = GREY[r0]!;
      continue;
    }
    const r = INVERTED[r0]!;
    const g = INVERTED[g0]!;
    const b = INVERTED[b0]!;
    data[i] = CONTRASTED[rotatedChannel(red, r, g, b)]!;
    data[i + 1] = CONTRASTED[rotatedChannel(green, r, g, b)]!;
    data[i + 2] = CONTRASTED[rotatedChannel(blue, r, g, b)]!;
  }
}

// Rows read and written at a time: a page drawn at a large zoom holds tens
// of millions of pixels, and a copy of them all at once would be as large.
const STRIP_ROWS = 256;

// Marks a canvas whose pixels have the dark colours; the view hides a page's
// canvas without it while the script is drawn dark.
export const DARK_CANVAS_ATTRIBUTE = "data-dark";

export function isDrawnDark(canvas: HTMLCanvasElement): boolean {
  return canvas.hasAttribute(DARK_CANVAS_ATTRIBUTE);
}

// Gives a finished drawing the dark colours, once.
export function drawCanvasDark(canvas: HTMLCanvasElement): void {
  if (isDrawnDark(canvas)) return;
  const { width, height } = canvas;
  const context = width > 0 && height > 0 ? canvas.getContext("2d") : null;
  if (context) {
    for (let top = 0; top < height; top += STRIP_ROWS) {
      const strip = context.getImageData(0, top, width, Math.min(STRIP_ROWS, height - top));
      darkenPixels(strip.data);
      context.putImageData(strip, 0, top);
    }
  }
  canvas.setAttribute(DARK_CANVAS_ATTRIBUTE, "");
}

// Script PDFs made for tests and benchmarks: a short text script whose lines
// sit at known PDF points, and a long "scanned" script of page images.
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { PDFDocument, StandardFonts } from "pdf-lib";

// Page sizes in points; page 2 is A4 so that pages differ.
export const TEXT_SCRIPT_PAGES = [
  [612, 792],
  [595, 842],
  [612, 792],
  [612, 792],
  [612, 792],
];

// The lines of each page: text at (x, y) in points, y up from the bottom.
export const TEXT_SCRIPT_LINES = [
  [
    { x: 72, y: 720, text: "ACT ONE" },
    { x: 72, y: 680, text: "Scene 1. A storm at sea." },
    { x: 72, y: 640, text: "MASTER: Boatswain! It's a fine night for drowning." },
  ],
  [
    { x: 72, y: 760, text: "Scene 2. The island." },
    { x: 72, y: 700, text: "PROSPERO: Lights up on the cell, slowly." },
  ],
  [{ x: 72, y: 720, text: "Scene 3. Another part of the island." }],
  [{ x: 72, y: 720, text: "ACT TWO" }, { x: 72, y: 600, text: "The storm returns; thunder." }],
  [{ x: 72, y: 720, text: "Epilogue. Let your indulgence set me free." }],
];

export async function textScriptPdf() {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Helvetica);
  TEXT_SCRIPT_PAGES.forEach(([width, height], index) => {
    const page = pdf.addPage([width, height]);
    for (const line of TEXT_SCRIPT_LINES[index]) page.drawText(line.text, { x: line.x, y: line.y, size: 14, font });
    page.drawText(`${index + 1}`, { x: width / 2, y: 30, size: 10, font });
  });
  return Buffer.from(await pdf.save());
}

// A script of `pages` scanned pages (grey JPEGs at 150 dpi, Letter), made
// from a handful of distinct page images; cached in `folder`.
// `pageByPage`: the same script written without object streams, each page's
// objects beside its image, as many scanners lay a file out: a reader that
// looks up every page's size reads a little of the file every few hundred
// kilobytes.
export async function scannedScriptPdf(folder, pages = 300, { pageByPage = false } = {}) {
  if (pageByPage) {
    const target = join(folder, `scanned-${pages}-page-by-page.pdf`);
    if (existsSync(target)) return target;
    const packed = await PDFDocument.load(readFileSync(await scannedScriptPdf(folder, pages)));
    writeFileSync(target, await packed.save({ useObjectStreams: false }));
    return target;
  }
  const target = join(folder, `scanned-${pages}.pdf`);
  if (existsSync(target)) return target;
  mkdirSync(folder, { recursive: true });
  const images = [];
  for (let i = 0; i < 8; i++) {
    const file = join(folder, `scan-${i}.jpg`);
    if (!existsSync(file)) {
      const lines = Array.from({ length: 38 }, (_, n) => `${"SPEAKER " + ((n + i) % 7)}: line ${n + 1} of page image ${i + 1}, words words words.`);
      execFileSync("convert", [
        "-size", "1275x1650", "xc:#f4f1ea", "-font", "DejaVu-Serif", "-pointsize", "22", "-fill", "#222",
        "-annotate", "+150+150", lines.join("\n"), "-attenuate", "0.25", "+noise", "Gaussian",
        "-colorspace", "Gray", "-quality", "70", file,
      ]);
    }
    images.push(readFileSync(file));
  }
  const pdf = await PDFDocument.create();
  for (let p = 0; p < pages; p++) {
    // Each page its own image object, as a scanner writes them.
    const image = await pdf.embedJpg(images[p % images.length]);
    pdf.addPage([612, 792]).drawImage(image, { x: 0, y: 0, width: 612, height: 792 });
  }
  writeFileSync(target, await pdf.save());
  return target;
}

// A script of `pages` Letter pages with one line each: small and quick to
// make, for shows with many pages of cues.
export async function plainScriptPdf(pages) {
  const pdf = await PDFDocument.create();
  const font = await pdf.embedFont(StandardFonts.Courier);
  for (let page = 1; page <= pages; page++) pdf.addPage([612, 792]).drawText(`Page ${page}`, { x: 72, y: 720, size: 12, font });
  return Buffer.from(await pdf.save());
}

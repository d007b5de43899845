// A script read, its pages copied into a new document and that document
// saved in parts: the parts make the very file the library's own save makes,
// and the page image is the source's bytes, not a copy of them.
import { execFileSync } from "node:child_process";
import { mkdtempSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { concatTransformationMatrix, drawObject, PDFArray, PDFDocument, PDFName, PDFRawStream, PDFStreamWriter, popGraphicsState, pushGraphicsState, StandardFonts } from "pdf-lib";
import { describe, expect, it } from "vitest";

import { concatBytes } from "../../../bridge/byte_values";
import { copyPagesSharingBytes, embedPageSharingBytes, loadSharingBytes, saveInParts } from "./shared_stream_bytes";

// Two pages, each with a text and a large "scan" (an uncompressed grey image
// with a byte pattern of its own, so that a misplaced byte shows).
async function scannedScript(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const font = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 2; n++) {
    const side = 400;
    const pixels = Uint8Array.from({ length: side * side }, (_, i) => (i * (n + 6)) % 251);
    const image = doc.context.register(
      doc.context.stream(pixels, { Type: "XObject", Subtype: "Image", Width: side, Height: side, ColorSpace: "DeviceGray", BitsPerComponent: 8 }),
    );
    const page = doc.addPage([595, 842]);
    page.node.setXObject(PDFName.of("Scan"), image);
    page.pushOperators(pushGraphicsState(), concatTransformationMatrix(side, 0, 0, side, 100, 300), drawObject("Scan"), popGraphicsState());
    page.drawText(`Script page ${n}`, { x: 72, y: 760, size: 14, font });
  }
  return doc.save();
}

function imagesOf(doc: PDFDocument): PDFRawStream[] {
  return doc.context
    .enumerateIndirectObjects()
    .map(([, object]) => object)
    .filter((object): object is PDFRawStream => object instanceof PDFRawStream && object.dict.get(PDFName.of("Subtype")) === PDFName.of("Image"));
}

describe("a script copied without copying its images", () => {
  it("saves in parts the same bytes as the library's save, the images shared with the source", async () => {
    const bytes = await scannedScript();
    const source = await loadSharingBytes(bytes);
    const result = await PDFDocument.create();
    const font = await result.embedFont(StandardFonts.Helvetica);
    const [first, second] = await copyPagesSharingBytes(result, source, [1, 0]);
    result.addPage(first!).drawText("cue 1", { x: 10, y: 10, size: 9, font });
    const landscape = result.addPage([1190, 842]);
    landscape.drawPage(await result.embedPage(second!), { x: 0, y: 0 });

    const parts = await saveInParts(result);
    const whole = concatBytes(parts);
    const saved = await PDFStreamWriter.forContext(result.context, 50, false).serializeToBuffer();
    expect(Buffer.compare(whole, saved)).toBe(0);

    const images = imagesOf(result);
    expect(images).toHaveLength(2);
    for (const image of images) {
      expect(image.contents.buffer === bytes.buffer, "the image is a view into the source's bytes").toBe(true);
      expect(parts.includes(image.contents), "the image is one of the saved parts").toBe(true);
    }
    // The file reads back with both pages and both scans intact.
    const reread = await PDFDocument.load(whole);
    expect(reread.getPageCount()).toBe(2);
    const scans = (doc: PDFDocument) => imagesOf(doc).map((image) => Buffer.from(image.contents).toString("base64")).sort();
    expect(scans(reread)).toEqual(scans(source));
  });
});

// Each page of the file as poppler draws it, in grey pixels.
function rendered(file: Uint8Array): Buffer[] {
  const folder = mkdtempSync(join(tmpdir(), "orvelle-embed-"));
  const path = join(folder, "out.pdf");
  writeFileSync(path, file);
  const count = Number(/Pages:\s+(\d+)/.exec(execFileSync("pdfinfo", [path], { encoding: "utf8" }))![1]);
  return Array.from({ length: count }, (_, i) => execFileSync("pdftoppm", ["-r", "30", "-gray", "-f", `${i + 1}`, "-l", `${i + 1}`, path]));
}

describe("a page embedded with its content stream kept as it is", () => {
  it.each([
    ["one compressed content stream, kept and shared", 1],
    ["several content streams, joined by the library", 2],
  ])("draws the page as the library's embedding does: %s", async (_, streams) => {
    const bytes = await scannedScript();
    const source = await loadSharingBytes(bytes);
    if (streams > 1) source.getPage(0).drawText("added later", { x: 72, y: 700, size: 14, font: await source.embedFont(StandardFonts.Helvetica) });
    const sourceBytes = streams > 1 ? await source.save() : bytes;
    const read = await loadSharingBytes(sourceBytes);
    const result = await PDFDocument.create();
    const [page] = await copyPagesSharingBytes(result, read, [0]);
    const box = { left: 50, bottom: 100, right: 545, top: 800 };
    // (The library's embedding wraps the page's contents in more streams of its own.)
    const listed = result.context.lookup(page!.node.get(PDFName.of("Contents")));
    const contents = listed instanceof PDFArray && listed.size() === 1 ? listed.lookup(0) : listed;
    const ours = await embedPageSharingBytes(result, page!, box);
    const theirs = await result.embedPage(page!, box);
    for (const embedded of [ours, theirs]) result.addPage([1190, 842]).drawPage(embedded, { x: 20, y: 0 });

    const [drawnByOurs, drawnByTheirs] = rendered(concatBytes(await saveInParts(result)));
    expect(Buffer.compare(drawnByOurs!, drawnByTheirs!)).toBe(0);
    const form = result.context.lookup(ours.ref);
    if (streams === 1) {
      expect(form instanceof PDFRawStream && contents instanceof PDFRawStream && form.contents === contents.contents).toBe(true);
      expect((form as PDFRawStream).contents.buffer === sourceBytes.buffer, "a view into the script's bytes").toBe(true);
    }
  });
});

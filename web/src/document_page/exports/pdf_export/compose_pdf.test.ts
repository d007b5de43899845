// The composed PDF as PDF tools read it: qpdf's structure check, the page
// count and sizes, and the cue texts pdftotext finds where they were drawn.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { degrees, PDFArray, PDFDict, PDFDocument, PDFName, type PDFNumber, StandardFonts } from "pdf-lib";
import { beforeAll, describe, expect, it } from "vitest";

import type { CategoryWithVisibility } from "../../../replica/selectors";
import type { Cue, PdfExportSettings } from "../../../replica/types";
import { composeAnnotatedPdf } from "./compose_pdf";
import { PX, type ExportShow } from "./export_layers";
import type { PrintCueOption } from "./page_plan";

const font = readFileSync(resolve(__dirname, "../../../assets/fonts/DejaVuSans.ttf"));
const PAGE: [number, number] = [595, 842];

// Five A4 pages, each saying which it is; page 3 is turned by 90°, and
// pages 2 and 3 carry a square annotation over their text.
async function fivePageScript(): Promise<Uint8Array> {
  const doc = await PDFDocument.create();
  const helvetica = await doc.embedFont(StandardFonts.Helvetica);
  for (let n = 1; n <= 5; n++) {
    const page = doc.addPage(PAGE);
    page.drawText(`Script page ${n}`, { x: 72, y: 760, size: 14, font: helvetica });
    if (n === 3) page.setRotation(degrees(90));
    if (n === 2 || n === 3) {
      const annotation = doc.context.obj({ Type: "Annot", Subtype: "Square", Rect: [70, 755, 200, 778], C: [1, 0, 0] });
      page.node.set(doc.context.obj("Annots") as never, doc.context.obj([doc.context.register(annotation)]));
    }
  }
  return doc.save();
}

const category = (id: string, shortHand: string, color: string, visibility = "visible"): CategoryWithVisibility =>
  ({ id, fullName: shortHand, shortHand, color, visibility, visible: visibility !== "hidden", settings: {} }) as CategoryWithVisibility;

const cue = (id: string, category: string, number: string, notes: string, page: number, destination?: object): Cue =>
  ({
    id,
    cueNumber: number,
    cueCategory: category,
    cueNotes: notes,
    cueDescription: "",
    cuePosition: { x: 100, y: 400, page },
    cueDestination: destination ?? null,
  }) as unknown as Cue;

const show: ExportShow = {
  categories: [category("lx", "LX", "#f5b342"), category("sx", "SX", "#f54242", "hidden")],
  cues: [
    cue("c1", "lx", "1", "House to half", 1, { pagePosition: { x: 300, y: 600, page: 1 }, highlightPosition: { x: 400, y: 580, page: 1 } }),
    cue("c2", "lx", "2", "Warm wash", 2, { pagePosition: { x: 250, y: 500, page: 2 }, highlightPosition: null }),
    cue("c3", "lx", "3", "Sideways cue", 3, { pagePosition: { x: 200, y: 300, page: 3 }, highlightPosition: null }),
    cue("c4", "sx", "7", "Thunder clap", 4, { pagePosition: { x: 120, y: 200, page: 4 }, highlightPosition: null }),
    cue("c5", "lx", "5", "Blackout", 5),
  ],
  cueScale: 1,
  destinationScale: 1,
};

interface Word {
  page: number;
  text: string;
  xMin: number;
  yMin: number;
  xMax: number;
  yMax: number;
}

// Every word with its box (y down from the page's top, as pdftotext gives it).
function words(file: string): { pages: { width: number; height: number }[]; words: Word[] } {
  const html = execFileSync("pdftotext", ["-bbox", file, "-"], { encoding: "utf8" });
  const pages: { width: number; height: number }[] = [];
  const found: Word[] = [];
  for (const line of html.split("\n")) {
    const page = /<page width="([\d.]+)" height="([\d.]+)">/.exec(line);
    if (page) pages.push({ width: Number(page[1]), height: Number(page[2]) });
    const word = /<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">(.*)<\/word>/.exec(line);
    if (word) {
      found.push({ page: pages.length, text: word[5]!, xMin: +word[1]!, yMin: +word[2]!, xMax: +word[3]!, yMax: +word[4]! });
    }
  }
  return { pages, words: found };
}

let dir: string;
let script: Uint8Array;

async function exported(printWithCues: PrintCueOption, extra: Partial<PdfExportSettings> = {}) {
  const settings: PdfExportSettings = { printWithCues, includeOnlyVisibleCues: true, generateTitlePage: true, ...extra };
  const bytes = await composeAnnotatedPdf({ source: script, show, settings, title: "Macbeth", font });
  const file = join(dir, `${printWithCues}-${extra.generateTitlePage ?? ""}-${extra.includeOnlyVisibleCues ?? ""}.pdf`);
  writeFileSync(file, bytes!);
  expect(execFileSync("qpdf", ["--check", file], { encoding: "utf8" })).toContain("No syntax or stream encoding errors");
  return { bytes: bytes!, ...words(file) };
}

const find = (all: Word[], text: string) => all.filter((word) => word.text === text);
const near = (value: number, expected: number, within = 4) => Math.abs(value - expected) <= within;

describe("the annotated script", () => {
  beforeAll(async () => {
    dir = mkdtempSync(join(tmpdir(), "orvelle-pdf-export-"));
    script = await fivePageScript();
  });

  it("with no cues is the script byte for byte", async () => {
    const { bytes } = await exported("none");
    expect(Buffer.from(bytes).equals(Buffer.from(script))).toBe(true);
  });

  it.each([
    // option, title page, page count, page order by the script's own words and cue sheets
    ["pageLabelsOnly", true, 5, ["1", "2", "3", "4", "5"]],
    ["seperatePageOdd", true, 10, ["1", "C", "2", "C", "3", "C", "4", "C", "5", "C"]],
    ["seperatePageEven", true, 11, ["T", "1", "C", "2", "C", "3", "C", "4", "C", "5", "C"]],
    ["seperatePageEven", false, 9, ["1", "2", "C", "3", "C", "4", "C", "5", "C"]],
    ["landscapePages", true, 5, ["1", "2", "3", "4", "5"]],
  ] as const)("%s (title page asked: %s) has %i pages in order", async (option, title, count, order) => {
    const { pages, words: all } = await exported(option, { generateTitlePage: title });
    expect(pages).toHaveLength(count);
    const kinds = pages.map((_, index) => {
      const on = all.filter((word) => word.page === index + 1).map((word) => word.text);
      if (on.includes("Generated")) return "T";
      const script = on.indexOf("page");
      return script >= 0 ? on[script + 1]! : "C";
    });
    expect(kinds).toEqual(order);
  });

  it("draws cue bodies on the cue sheets at their places, as text", async () => {
    const { pages, words: all } = await exported("seperatePageOdd");
    const [body] = find(all, "LX-1").filter((word) => word.page === 2);
    expect(body).toBeDefined();
    // Left edge at x plus the border and padding; centred on y = 400 (from the bottom).
    expect(near(body!.xMin, 100 + 16 * PX)).toBe(true);
    expect(near((body!.yMin + body!.yMax) / 2, pages[1]!.height - 400, 6)).toBe(true);
    expect(find(all, "House").some((word) => word.page === 2)).toBe(true);
    // A page's label sits on the script page at its destination.
    const [label] = find(all, "LX-1").filter((word) => word.page === 1);
    expect(near(label!.xMin, 300 + 10 * PX + 2 * PX)).toBe(true);
    expect(near((label!.yMin + label!.yMax) / 2, pages[0]!.height - (600 + 20 * PX), 6)).toBe(true);
  });

  it("puts the cue sheet beside the page in landscape pages, turned pages upright", async () => {
    const { pages, words: all } = await exported("landscapePages");
    expect(pages[0]).toEqual({ width: 2 * PAGE[0], height: PAGE[1] });
    // Page 3 is shown turned: its displayed size is the A4 page on its side.
    expect(pages[2]).toEqual({ width: 2 * PAGE[1], height: PAGE[0] });
    const [body] = find(all, "LX-3");
    const sheetBody = find(all, "LX-3").find((word) => word.xMin > PAGE[1]);
    expect(body).toBeDefined();
    expect(near(sheetBody!.xMin, PAGE[1] + 100 + 16 * PX)).toBe(true);
    // The turned page's own text lies where the script shows it.
    const file = join(dir, "script.pdf");
    writeFileSync(file, script);
    const [shown] = find(words(file).words, "Script").filter((word) => word.page === 3);
    const [own] = find(all, "Script").filter((word) => word.page === 3);
    for (const key of ["xMin", "yMin", "xMax", "yMax"] as const) expect(near(own![key], shown![key], 1)).toBe(true);
  });

  it("keeps annotations over the same text in landscape pages, turned pages included", async () => {
    const { bytes, pages, words: all } = await exported("landscapePages");
    const doc = await PDFDocument.load(bytes);
    for (const page of [2, 3]) {
      const annots = doc.getPage(page - 1).node.Annots();
      expect(annots?.size()).toBe(1);
      const rect = annots!
        .lookup(0, PDFDict)
        .lookup(PDFName.of("Rect"), PDFArray)
        .asArray()
        .map((n) => (n as PDFNumber).asNumber());
      // The annotation still covers the words it was drawn over (y up, as in the file).
      const height = pages[page - 1]!.height;
      for (const word of all.filter((w) => w.page === page && (w.text === "Script" || w.text === "page"))) {
        expect(rect[0]! <= word.xMin + 1 && word.xMax <= rect[2]! + 1).toBe(true);
        expect(rect[1]! <= height - word.yMax + 1 && height - word.yMin <= rect[3]! + 1).toBe(true);
      }
    }
  });

  it.each([
    [true, false],
    [false, true],
  ])("with only visible cues %s, a hidden category's cues are drawn: %s", async (onlyVisible, drawn) => {
    const { words: all } = await exported("landscapePages", { includeOnlyVisibleCues: onlyVisible });
    expect(find(all, "SX-7").length > 0).toBe(drawn);
    expect(find(all, "Thunder").length > 0).toBe(drawn);
  });

  it("stops at a step that says stop", async () => {
    const seen: number[] = [];
    const settings: PdfExportSettings = { printWithCues: "seperatePageOdd", includeOnlyVisibleCues: true, generateTitlePage: true };
    const bytes = await composeAnnotatedPdf({
      source: script,
      show,
      settings,
      title: "Macbeth",
      font,
      step: (done, total) => {
        seen.push(done, total);
        return done < 3;
      },
    });
    expect(bytes).toBeNull();
    expect(seen).toEqual([1, 10, 2, 10, 3, 10]);
  });

  it("gives a title page sized like page 1 with the name and the footer", async () => {
    const { pages, words: all } = await exported("seperatePageEven");
    expect(pages[0]).toEqual({ width: PAGE[0], height: PAGE[1] });
    const [heading] = find(all, "Macbeth");
    expect(heading?.page).toBe(1);
    expect(near((heading!.xMin + heading!.xMax) / 2, PAGE[0] / 2, 2)).toBe(true);
    const [footer] = find(all, "Generated");
    expect(footer!.yMax).toBeGreaterThan(PAGE[1] - 30);
  });
});

// Where the viewer reads its script from: bytes the page holds itself (a
// script it put in place of the document's, the sample outside the
// application), or the PDF the core keeps for the document, read in ranges
// so that the first page is drawn before the whole file has crossed.
import { invoke } from "../../bridge/invoke";
import { markStart } from "../start_marks";
import { pdfjsAssets, pdfjsLib, pdfWorker, VIEWER_ANNOTATION_MODE, type PDFDocumentProxy } from "./pdfjs";

type LoadingTask = ReturnType<typeof pdfjsLib.getDocument>;

// An opening under way; `failed` rejects when a range it needs cannot be read.
// `readAhead` sets how far past a range the library asks for the rest is
// read with it (none at first).
export interface ScriptLoad {
  task: LoadingTask;
  failed?: Promise<never>;
  readAhead?: (bytes: number) => void;
}

// Once a page has been drawn, a range the library asks for is read on to
// this much past its start and handed over whole: the library finds a
// scanned page's objects and scan one after another, each a round trip
// through the page's busy main thread, so that in chunks alone a page came
// into view and went before it was drawn (8 % of the pages in sight drawn
// while scrolling, 92 % this way). Before that (the file's structure, the
// first page) the chunks stay small.
export const DRAWING_READ_AHEAD_BYTES = 1 << 20;

// The library reads the core's PDF in chunks of this size, and only the
// chunks it draws from (a whole-file read comes before a re-save); its worker
// keeps every chunk it has read. Its own default: once page 1 is drawn the
// viewer looks up every page's size, and where each page's objects lie
// beside its scan (as scanners write files) chunks of a megabyte read the
// whole script into the worker at opening, 78 MB more in the page process
// for 300 scanned pages, where these read a chunk or two a page.
export const RANGE_CHUNK_BYTES = 1 << 16;

// The document's PDF that the core keeps. It is opened as soon as its length
// is known, so that the library reads the file's structure while the page
// starts; the viewer takes that opening over, and a later viewer opens anew.
export class CoreScript {
  readonly kind = "core";
  private early: ScriptLoad | undefined;
  private opening: Promise<void> | undefined;

  constructor(readonly byteLength: number) {}

  preload(): void {
    if (this.opening) return;
    this.early = openCoreRanges(this.byteLength);
    this.opening = this.early.task.promise.then(
      (document) => {
        markStart("script-page:pdf-opened");
        prepareFirstPage(document).catch(() => undefined);
      },
      () => undefined,
    );
  }

  // Settles once the early opening has opened the script or failed to,
  // also when a viewer has taken that opening over meanwhile.
  get opened(): Promise<void> {
    return this.opening ?? Promise.resolve();
  }

  take(): ScriptLoad {
    const load = this.early ?? openCoreRanges(this.byteLength);
    this.early = undefined;
    return load;
  }
}

// Page 1 drawn once, unseen, as soon as the script is open: the library keeps
// a page's drawing instructions and decoded images for every later drawing
// at any size, so the worker's part of page 1 (decoding its scan) is done
// while the page builds its replica, and the viewer then only paints.
// The library shrinks a scan drawn smaller than half its size in halving
// steps on the page's main thread (a third of a second for a 150 dpi page
// drawn tiny): the page is drawn large enough to need none, into a canvas of
// one pixel, so that almost nothing is painted.
const PREPARE_SCALE = 4;

async function prepareFirstPage(document: PDFDocumentProxy): Promise<void> {
  const page = await document.getPage(1);
  const viewport = page.getViewport({ scale: PREPARE_SCALE });
  const canvas = window.document.createElement("canvas");
  canvas.width = 1;
  canvas.height = 1;
  await page.render({ canvas, viewport, annotationMode: VIEWER_ANNOTATION_MODE }).promise;
  markStart("script-page:first-page-prepared");
}

export type ScriptSource = { kind: "page"; bytes: Uint8Array } | CoreScript;

export function openScript(source: ScriptSource): ScriptLoad {
  if (source.kind === "core") return source.take();
  // The library takes its copy's buffer over to its worker.
  return { task: pdfjsLib.getDocument({ ...pdfjsAssets, data: source.bytes.slice(), worker: pdfWorker() }) };
}

function openCoreRanges(byteLength: number): ScriptLoad {
  const ahead = { bytes: 0 };
  const range = new CoreRangeTransport(byteLength, withOpeningBlocks(byteLength, readCoreRange, ahead));
  const task = pdfjsLib.getDocument({
    ...pdfjsAssets,
    range,
    rangeChunkSize: RANGE_CHUNK_BYTES,
    disableAutoFetch: true,
    worker: pdfWorker(),
  });
  // No more than an opening block: a small file is still read in parts.
  return { task, failed: range.failed, readAhead: (bytes) => void (ahead.bytes = Math.min(bytes, openingBlockBytes(byteLength))) };
}

// The most one request asks of the core (which refuses more than 16 MiB):
// larger ranges, such as the rest of the file before a save, go in pieces.
export const MAX_RANGE_REQUEST = 4 << 20;

// Bytes from `begin`, at least up to `end` (excluded); an opening block
// answers whole chunks beyond it.
export type RangeReader = (begin: number, end: number) => Promise<Uint8Array>;

function asBytes(value: unknown, length: number): Uint8Array {
  if (value instanceof Uint8Array && value.byteLength === length) return value;
  throw new Error(`The core answered a PDF range of ${length} bytes with something else`);
}

// The library opens a file from its end (where the cross-reference is found)
// and then reads its beginning (the catalog, usually page 1 with its scan):
// the last and the first block of the file are asked for as soon as the length
// is known, so that the library finds them waiting instead of asking chunk
// after chunk, each time through the page's busy main thread. A request
// that lies inside one of them is answered with all of it from there on
// (the library takes whole chunks beyond what it asked for), and the block
// keeps only what lies before; one that reaches across a block's edge lets
// that block go (what it held is then read when asked, like any range).
// A small file's blocks are an eighth of it, so that its page 1 is still
// drawn from a part of it.
export const OPENING_BYTES = 1 << 20;

export function openingBlockBytes(byteLength: number): number {
  const eighth = Math.floor(byteLength / 8 / RANGE_CHUNK_BYTES) * RANGE_CHUNK_BYTES;
  return Math.min(OPENING_BYTES, Math.max(RANGE_CHUNK_BYTES, eighth));
}

interface OpeningBlock {
  begin: number;
  end: number;
  bytes: Promise<Uint8Array>;
}

export function withOpeningBlocks(byteLength: number, read: RangeReader = readCoreRange, ahead = { bytes: 0 }): RangeReader {
  const blocks: OpeningBlock[] = [];
  const ask = (begin: number, end: number) => {
    const bytes = read(begin, end);
    // A failure counts once the library asks for a range inside the block.
    bytes.catch(() => undefined);
    blocks.push({ begin, end, bytes });
  };
  // On a chunk's edge, as the library's requests begin.
  const block = openingBlockBytes(byteLength);
  const tail = Math.max(0, Math.floor((byteLength - block) / RANGE_CHUNK_BYTES) * RANGE_CHUNK_BYTES);
  ask(tail, byteLength);
  if (tail > 0) ask(0, Math.min(block, tail));
  const letGo = (block: OpeningBlock) => blocks.splice(blocks.indexOf(block), 1);
  const reading: OpeningBlock[] = [];
  // Read on to a chunk's edge (or the file's end), short of a block that
  // holds what lies beyond.
  const readOnTo = (begin: number, end: number) => {
    if (ahead.bytes <= 0) return end;
    let upTo = Math.min(byteLength, Math.ceil((begin + ahead.bytes) / RANGE_CHUNK_BYTES) * RANGE_CHUNK_BYTES);
    for (const b of blocks) if (b.begin >= end && b.begin < upTo) upTo = b.begin;
    return Math.max(end, upTo);
  };
  return (begin, end) => {
    const block = blocks.find((b) => b.begin <= begin && end <= b.end);
    if (!block) {
      for (const crossed of blocks.filter((b) => begin < b.end && b.begin < end)) letGo(crossed);
      // The library asks again for chunks it has not yet got: one inside a
      // read under way is answered from it, with the rest of what it reads.
      const under = reading.find((r) => r.begin <= begin && end <= r.end);
      if (under) return under.bytes.then((whole) => whole.slice(begin - under.begin));
      const upTo = readOnTo(begin, end);
      if (upTo === end) return read(begin, end);
      const span = { begin, end: upTo, bytes: read(begin, upTo) };
      reading.push(span);
      const done = () => void reading.splice(reading.indexOf(span), 1);
      span.bytes.then(done, done);
      return span.bytes;
    }
    const { begin: from, end: to, bytes } = block;
    block.end = begin;
    if (block.end <= block.begin) letGo(block);
    return bytes.then((whole) => whole.slice(begin - from, to - from));
  };
}

// Bytes begin…end (end excluded) of the document's PDF, from the core.
export const readCoreRange: RangeReader = async (begin, end) => {
  if (end - begin <= MAX_RANGE_REQUEST) {
    return asBytes(await invoke("get_document_pdf_range", { offset: begin, length: end - begin }), end - begin);
  }
  const whole = new Uint8Array(end - begin);
  const pieces: Promise<void>[] = [];
  for (let at = begin; at < end; at += MAX_RANGE_REQUEST) {
    const upTo = Math.min(end, at + MAX_RANGE_REQUEST);
    pieces.push(readCoreRange(at, upTo).then((piece) => whole.set(piece, at - begin)));
  }
  await Promise.all(pieces);
  return whole;
};

// The whole PDF the core keeps, for whoever needs every byte (exports,
// imports); the viewer itself reads only what it draws.
export async function readCorePdf(): Promise<Uint8Array | undefined> {
  const answer = await invoke<{ pdfData?: unknown } | null>("get_document_pdf");
  return answer?.pdfData instanceof Uint8Array ? answer.pdfData : undefined;
}

// Feeds the PDF library the ranges it asks for. The library has no way to
// hear that a range failed: `failed` rejects instead, for the opening to
// race against, and later failures leave the pages that need them undrawn.
export class CoreRangeTransport extends pdfjsLib.PDFDataRangeTransport {
  readonly failed: Promise<never>;
  private fail: (error: unknown) => void = () => undefined;
  private aborted = false;

  constructor(
    length: number,
    private readonly read: RangeReader = readCoreRange,
  ) {
    super(length, null);
    this.failed = new Promise<never>((_, reject) => (this.fail = reject));
    // Only a race ever listens; a failure after the opening is not unhandled.
    this.failed.catch(() => undefined);
  }

  override requestDataRange(begin: number, end: number): void {
    this.read(begin, end).then(
      (chunk) => {
        if (!this.aborted) this.onDataRange(begin, chunk);
      },
      (error: unknown) => this.fail(error),
    );
  }

  override abort(): void {
    this.aborted = true;
  }
}

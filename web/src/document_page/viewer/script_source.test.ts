import { beforeEach, describe, expect, it, vi } from "vitest";

const core = vi.hoisted(() => ({ pdf: new Uint8Array(), asked: [] as { offset: number; length: number }[], shortBy: 0 }));

vi.mock("../../bridge/invoke", () => ({
  invoke: async (command: string, args: { offset: number; length: number }) => {
    if (command !== "get_document_pdf_range") throw `Command ${command} not found`;
    core.asked.push(args);
    const end = args.offset + args.length;
    if (end > core.pdf.length) throw `The range of ${args.length} bytes from ${args.offset} lies outside the PDF`;
    return core.pdf.slice(args.offset, end - core.shortBy);
  },
}));

// The library's transport base as the viewer uses it (the library itself needs a browser).
// The library's opening of a document, settled by the test.
const library = vi.hoisted(() => ({ open: (_document: unknown) => undefined as void }));

vi.mock("./pdfjs", () => ({
  pdfjsAssets: {},
  pdfWorker: () => undefined,
  pdfjsLib: {
    getDocument: () => ({ promise: new Promise((done) => (library.open = done)), destroy: async () => undefined }),
    PDFDataRangeTransport: class {
      constructor(
        readonly length: number,
        readonly initialData: Uint8Array | null,
      ) {}
      onDataRange(_begin: number, _chunk: Uint8Array): void {}
    },
  },
}));

import {
  CoreRangeTransport,
  CoreScript,
  MAX_RANGE_REQUEST,
  OPENING_BYTES,
  RANGE_CHUNK_BYTES,
  readCoreRange,
  withOpeningBlocks,
} from "./script_source";

const SIZE = 2 * MAX_RANGE_REQUEST + 1000;

beforeEach(() => {
  core.pdf = new Uint8Array(SIZE);
  for (let i = 0; i < SIZE; i++) core.pdf[i] = (i * 7 + (i >> 12)) & 0xff;
  core.asked = [];
  core.shortBy = 0;
});

describe("reading the core's PDF in ranges", () => {
  const cases = [
    { name: "a small range", begin: 10, end: 4106, requests: [[10, 4096]] },
    { name: "exactly the most one request asks", begin: 0, end: MAX_RANGE_REQUEST, requests: [[0, MAX_RANGE_REQUEST]] },
    {
      name: "the whole file, in pieces",
      begin: 0,
      end: SIZE,
      requests: [
        [0, MAX_RANGE_REQUEST],
        [MAX_RANGE_REQUEST, MAX_RANGE_REQUEST],
        [2 * MAX_RANGE_REQUEST, 1000],
      ],
    },
    {
      name: "a large range ending at the last byte",
      begin: 3,
      end: SIZE,
      requests: [
        [3, MAX_RANGE_REQUEST],
        [3 + MAX_RANGE_REQUEST, MAX_RANGE_REQUEST],
        [3 + 2 * MAX_RANGE_REQUEST, 997],
      ],
    },
  ];
  it.each(cases)("$name: asks for each piece once and puts it in its place", async ({ begin, end, requests }) => {
    const bytes = await readCoreRange(begin, end);
    expect(core.asked.map(({ offset, length }) => [offset, length]).sort((a, b) => a[0]! - b[0]!)).toEqual(requests);
    // Compared as buffers: a deep comparison of megabytes takes minutes.
    expect(Buffer.from(bytes).equals(Buffer.from(core.pdf.subarray(begin, end)))).toBe(true);
  });

  it("refuses an answer shorter than the range, and passes the core's refusal on", async () => {
    core.shortBy = 1;
    await expect(readCoreRange(0, 100)).rejects.toThrow(/answered a PDF range of 100 bytes/);
    core.shortBy = 0;
    await expect(readCoreRange(SIZE - 10, SIZE + 10)).rejects.toMatch(/lies outside the PDF/);
  });
});

describe("the viewer's range transport", () => {
  it("hands each range to the library where it begins, and rejects `failed` when one cannot be read", async () => {
    const transport = new CoreRangeTransport(SIZE);
    const delivered: [number, number][] = [];
    transport.onDataRange = (begin: number, chunk: Uint8Array) => void delivered.push([begin, chunk.length]);
    transport.requestDataRange(100, 300);
    await vi.waitFor(() => expect(delivered).toEqual([[100, 200]]));

    transport.requestDataRange(SIZE - 1, SIZE + 1);
    await expect(transport.failed).rejects.toMatch(/lies outside the PDF/);
  });

  it("delivers nothing after it was aborted", async () => {
    const transport = new CoreRangeTransport(SIZE);
    const delivered: number[] = [];
    transport.onDataRange = (begin: number) => void delivered.push(begin);
    transport.requestDataRange(0, 10);
    transport.abort();
    await new Promise((done) => setTimeout(done, 10));
    expect(core.asked).toHaveLength(1);
    expect(delivered).toEqual([]);
  });
});

describe("the opening blocks, asked for before the library asks", () => {
  const CHUNK = RANGE_CHUNK_BYTES;
  const BLOCK = OPENING_BYTES;
  const asked = () => core.asked.map(({ offset, length }) => [offset, length]);
  const same = (bytes: Uint8Array, begin: number, end: number) =>
    Buffer.from(bytes).equals(Buffer.from(core.pdf.subarray(begin, end)));

  const cases = [
    { name: "a file smaller than a chunk", size: 5000, opening: [[0, 5000]] },
    { name: "a file of a chunk and a bit", size: CHUNK + 10, opening: [[0, CHUNK + 10]] },
    { name: "a small file, in blocks of an eighth of it", size: 16 * CHUNK, opening: [[14 * CHUNK, 2 * CHUNK], [0, 2 * CHUNK]] },
    { name: "a large file, in blocks of a megabyte", size: 8 * BLOCK, opening: [[7 * BLOCK, BLOCK], [0, BLOCK]] },
    { name: "a file whose last block begins on a chunk's edge", size: 8 * BLOCK + 10, opening: [[7 * BLOCK, BLOCK + 10], [0, BLOCK]] },
  ];
  it.each(cases)("$name: asks for the last and first blocks at once, and answers a chunk in one with the rest of it", async ({ size, opening }) => {
    core.pdf = core.pdf.slice(0, size);
    const read = withOpeningBlocks(size);
    expect(asked()).toEqual(opening);
    for (const [offset, length] of opening) {
      const end = offset! + length!;
      expect(same(await read(offset!, Math.min(end, offset! + CHUNK)), offset!, end)).toBe(true);
    }
    expect(core.asked).toHaveLength(opening.length);
    // Handed out whole, a block is let go: the same range again is read anew.
    expect(same(await read(0, Math.min(size, CHUNK)), 0, Math.min(size, CHUNK))).toBe(true);
    expect(asked().slice(opening.length)).toEqual([[0, Math.min(size, CHUNK)]]);
  });

  it("keeps what lies before a request, and lets a block go when a request reaches across its edge", async () => {
    core.pdf = core.pdf.slice(0, 8 * BLOCK);
    const read = withOpeningBlocks(8 * BLOCK);
    // The library's first request, the last chunk; then one before it.
    expect(same(await read(8 * BLOCK - CHUNK, 8 * BLOCK), 8 * BLOCK - CHUNK, 8 * BLOCK)).toBe(true);
    expect(same(await read(7 * BLOCK, 7 * BLOCK + CHUNK), 7 * BLOCK, 8 * BLOCK - CHUNK)).toBe(true);
    expect(core.asked).toHaveLength(2);
    // Across the first block's end: read from the core, and what that block
    // held is read when asked.
    expect(same(await read(BLOCK - CHUNK, BLOCK + CHUNK), BLOCK - CHUNK, BLOCK + CHUNK)).toBe(true);
    expect(same(await read(CHUNK, 2 * CHUNK), CHUNK, 2 * CHUNK)).toBe(true);
    expect(asked().slice(2)).toEqual([[BLOCK - CHUNK, 2 * CHUNK], [CHUNK, CHUNK]]);
  });

  it("once asked to read ahead, reads a range outside the blocks on to a chunk's edge past its start, short of a block", async () => {
    const size = 8 * BLOCK;
    core.pdf = core.pdf.slice(0, size);
    const ahead = { bytes: 0 };
    const read = withOpeningBlocks(size, undefined, ahead);
    expect((await read(2 * BLOCK, 2 * BLOCK + CHUNK)).length).toBe(CHUNK);
    ahead.bytes = BLOCK;
    const cases = [
      // From a chunk's edge: a read-ahead's length.
      { begin: 3 * BLOCK, end: 3 * BLOCK + CHUNK, upTo: 4 * BLOCK },
      // From inside a chunk: on to the next edge.
      { begin: 4 * BLOCK + 10, end: 4 * BLOCK + 20, upTo: 5 * BLOCK + CHUNK },
      // Longer than the read-ahead: as asked.
      { begin: 5 * BLOCK + 2 * CHUNK, end: 6 * BLOCK + 2 * CHUNK, upTo: 6 * BLOCK + 2 * CHUNK },
      // Up to the last block, which holds the rest.
      { begin: 7 * BLOCK - CHUNK, end: 7 * BLOCK - 10, upTo: 7 * BLOCK },
    ];
    for (const { begin, end, upTo } of cases) expect(same(await read(begin, end), begin, upTo), JSON.stringify({ begin, end })).toBe(true);
    expect(asked().slice(2)).toEqual([[2 * BLOCK, CHUNK], ...cases.map(({ begin, upTo }) => [begin, upTo - begin])]);
  });

  it("answers a request inside a read under way from it, with the rest of what it reads", async () => {
    const size = 8 * BLOCK;
    core.pdf = core.pdf.slice(0, size);
    const read = withOpeningBlocks(size, undefined, { bytes: BLOCK });
    const first = read(3 * BLOCK, 3 * BLOCK + CHUNK);
    const again = read(3 * BLOCK + 2 * CHUNK, 3 * BLOCK + 3 * CHUNK);
    expect(same(await first, 3 * BLOCK, 4 * BLOCK)).toBe(true);
    expect(same(await again, 3 * BLOCK + 2 * CHUNK, 4 * BLOCK)).toBe(true);
    expect(asked().slice(2)).toEqual([[3 * BLOCK, BLOCK]]);
    // Once it is in, the same range is read anew (the library had it).
    await read(3 * BLOCK + 2 * CHUNK, 3 * BLOCK + 3 * CHUNK);
    expect(asked().slice(3)).toEqual([[3 * BLOCK + 2 * CHUNK, BLOCK]]);
  });

  it("passes an opening block's failure on only when a range inside it is read", async () => {
    const read = withOpeningBlocks(SIZE, async (begin) => {
      if (begin === 0) throw "The core refused the first block";
      return new Uint8Array(0);
    });
    await new Promise((done) => setTimeout(done, 10));
    await expect(read(CHUNK, 2 * CHUNK)).rejects.toBe("The core refused the first block");
  });
});

describe("the document's script, opened as the page starts", () => {
  it("counts as opened once the library has opened it, also after a viewer took the opening over", async () => {
    const script = new CoreScript(SIZE);
    script.preload();
    let opened = false;
    void script.opened.then(() => (opened = true));
    const taken = script.take();
    let later = false;
    void script.opened.then(() => (later = true));
    await new Promise((done) => setTimeout(done, 10));
    expect([opened, later]).toEqual([false, false]);
    library.open({ getPage: () => Promise.reject(new Error("no pages here")) });
    await taken.task.promise;
    await script.opened;
    expect([opened, later]).toEqual([true, true]);
  });
});

import { describe, expect, it } from "vitest";

import { concatBytes } from "./byte_values";
import { AnswerAssembler, frameRequest, MAX_SOCKET_MESSAGE, SocketProtocolError } from "./socket_frames";

const pattern = (n: number, seed = 0) => {
  const out = new Uint8Array(n);
  for (let i = 0; i < n; i++) out[i] = (i * 7 + seed) & 255;
  return out;
};
// Deep equality of megabytes is slow in the matcher; this is not.
const sameBytes = (a: Uint8Array, b: Uint8Array) => a.length === b.length && a.every((v, i) => v === b[i]);

// Reads a request back as docs/bridge.md lays it out.
function readRequest(messages: Uint8Array[]) {
  const all = concatBytes(messages);
  const n = new DataView(all.buffer).getUint32(0, true);
  return { header: JSON.parse(new TextDecoder().decode(all.subarray(4, 4 + n))), body: all.subarray(4 + n) };
}

function answerBytes(header: object, body: Uint8Array): Uint8Array {
  const text = new TextEncoder().encode(JSON.stringify(header));
  const head = new Uint8Array(4);
  new DataView(head.buffer).setUint32(0, text.length, true);
  return concatBytes([head, text, body]);
}

describe("frameRequest", () => {
  const header = { id: 7, command: "save_pdf", type: "application/x-orvelle-mixed" };
  const headSize = 4 + JSON.stringify({ ...header, length: 0 }).length;

  it.each([
    ["no body", [0]],
    ["a small body", [10]],
    ["a body that just fills the first message", [MAX_SOCKET_MESSAGE - headSize]],
    ["a body one byte over the first message", [MAX_SOCKET_MESSAGE - headSize + 1]],
    ["several parts across several messages", [3, 2 * MAX_SOCKET_MESSAGE + 5, 0, 17]],
  ])("carries %s in messages of at most 1 MiB, header first", (_name, sizes) => {
    const parts = sizes.map((n, k) => pattern(n, k));
    const messages = frameRequest(header, parts);
    expect(messages.every((m) => m.length <= MAX_SOCKET_MESSAGE && m.length > 0)).toBe(true);
    const { header: read, body } = readRequest(messages);
    expect(read).toEqual({ ...header, length: body.length });
    expect(sameBytes(body, concatBytes(parts))).toBe(true);
  });

  it("sends a large part as views of the caller's bytes, not copies, from its first byte on", () => {
    const big = pattern(3 * MAX_SOCKET_MESSAGE);
    const small = pattern(12, 3);
    const messages = frameRequest(header, [small, big]);
    expect(messages).toHaveLength(4);
    expect(messages[0]!.length).toBe(headSize + String(12 + big.length).length - 1 + 12);
    expect(messages.slice(1).every((m) => m.buffer === big.buffer)).toBe(true);
  });
});

describe("AnswerAssembler", () => {
  it("joins an answer cut anywhere after its header, and reads answers back to back", () => {
    const body = pattern(5000);
    const first = answerBytes({ id: 1, status: 200, type: "application/octet-stream", length: 5000 }, body);
    const second = answerBytes({ id: 2, status: 400, type: "application/json", length: 4 }, new TextEncoder().encode('"no"'));
    const assembler = new AnswerAssembler();
    const headEnd = first.length - 5000;
    expect(assembler.take(first.subarray(0, headEnd + 10))).toBeUndefined();
    expect(assembler.take(first.subarray(headEnd + 10, headEnd + 4000))).toBeUndefined();
    expect(assembler.take(first.subarray(headEnd + 4000))).toEqual({
      id: 1,
      status: 200,
      type: "application/octet-stream",
      body,
    });
    expect(assembler.take(second)).toMatchObject({ id: 2, status: 400, body: new TextEncoder().encode('"no"') });
  });

  it.each([
    ["a message shorter than the header length", new Uint8Array([1, 0])],
    ["a header running past its message", new Uint8Array([200, 0, 0, 0, 123])],
    ["a header that is not JSON", answerBytes({}, new Uint8Array()).fill(120, 4)],
    ["a header without a length", answerBytes({ id: 1, status: 200, type: "application/json" }, new Uint8Array())],
    ["more bytes than declared", answerBytes({ id: 1, status: 200, type: "application/json", length: 1 }, pattern(2))],
  ])("refuses %s", (_name, message) => {
    expect(() => new AnswerAssembler().take(message)).toThrow(SocketProtocolError);
  });
});

import { describe, expect, it } from "vitest";

import { BytePieces, ByteValueError, decodeEventPayload, encodeEventPayload } from "./byte_values";
import { decodeMixed, encodeMixed, encodeMixedParts } from "./mixed_body";

const bytes = (...values: number[]) => new Uint8Array(values);

function u32(n: number) {
  const b = new Uint8Array(4);
  new DataView(b.buffer).setUint32(0, n, true);
  return [...b];
}
function u64(n: bigint) {
  const b = new Uint8Array(8);
  new DataView(b.buffer).setBigUint64(0, n, true);
  return [...b];
}
const text = (s: string) => [...new TextEncoder().encode(s)];

describe("the mixed body", () => {
  it("lays out JSON with markers, then each byte value with its u64 length", () => {
    const body = encodeMixed({ showFile: { a: 1 }, pdfData: bytes(1, 2, 3), vv: bytes() });
    const json = '{"showFile":{"a":1},"pdfData":{"$bytes":0},"vv":{"$bytes":1}}';
    expect([...body]).toEqual([...u32(json.length), ...text(json), ...u64(3n), 1, 2, 3, ...u64(0n)]);
  });

  it.each([
    ["top-level bytes", { data: bytes(0, 255) }],
    ["nested and in lists", { outer: { list: [bytes(7), "x", bytes(8, 9)] }, n: 1.5, s: "é\u2028</script>" }],
    ["empty bytes", { update: bytes(), vv: bytes(1) }],
    ["no bytes at all", { plain: [1, null, true] }],
  ])("round-trips %s", (_name, value) => {
    expect(decodeMixed(encodeMixed(value))).toEqual(value);
  });

  it("hands back views into the body rather than copies", () => {
    const big = new Uint8Array(1 << 20).fill(42);
    const body = encodeMixed({ big });
    const decoded = decodeMixed(body) as { big: Uint8Array };
    expect(decoded.big.buffer).toBe(body.buffer);
    expect(decoded.big.length).toBe(big.length);
  });

  it("carries a value in pieces as the body of its joined bytes, the pieces sent as they are", () => {
    const pieces = [bytes(1, 2), new Uint8Array(70000).fill(5), bytes(), bytes(9)];
    const joined = new Uint8Array([1, 2, ...new Uint8Array(70000).fill(5), 9]);
    const value = (data: unknown) => ({ data, name: "Storm.pdf", also: bytes(3) });
    expect(Buffer.compare(encodeMixed(value(new BytePieces(pieces))), encodeMixed(value(joined)))).toBe(0);
    const parts = encodeMixedParts(value(new BytePieces(pieces)));
    for (const piece of pieces) expect(parts.includes(piece), "a piece is one of the parts").toBe(true);
    expect(encodeEventPayload({ data: new BytePieces(pieces) })).toEqual(encodeEventPayload({ data: joined }));
  });

  it.each([
    ["an empty body", []],
    ["a JSON length past the end", [...u32(100), ...text("{}")]],
    ["malformed JSON", [...u32(2), ...text("{x")]],
    ["a cut length", [...u32(2), ...text("{}"), 1, 0, 0]],
    ["a byte length past the end", [...u32(2), ...text("{}"), ...u64(5n), 1, 2]],
    ["a length beyond any buffer", [...u32(2), ...text("{}"), ...u64(0xffffffffffffffffn)]],
    ["a marker without its bytes", [...u32(14), ...text('{"$bytes":0}  ')]],
    ["a marker that is not an index", [...u32(15), ...text('{"$bytes":"a"} '), ...u64(0n)]],
    ["a negative marker", [...u32(13), ...text('{"$bytes":-1}'), ...u64(0n)]],
  ])("refuses %s with a clear error", (_name, raw) => {
    expect(() => decodeMixed(new Uint8Array(raw))).toThrow(ByteValueError);
  });

  it("refuses values nested too deeply instead of overflowing the stack", () => {
    const deep = "[".repeat(10_000) + "]".repeat(10_000);
    expect(() => decodeMixed(new Uint8Array([...u32(deep.length), ...text(deep)]))).toThrow(ByteValueError);
  });
});

// A show may hold any value where its schema allows one, objects that look
// like a byte marker included: they cross the bridge as themselves, never as bytes.
describe("objects that look like byte markers", () => {
  const lookalikes: [string, unknown, string][] = [
    ["a marker with an index", { custom: { $bytes: 0 } }, '{"custom":{"$$bytes":0}}'],
    ["a marker with text", [{ $bytes: "AA==" }], '[{"$$bytes":"AA=="}]'],
    ["an already escaped key", { $$bytes: { $bytes: 1 } }, '{"$$$bytes":{"$$bytes":1}}'],
    ["a key with more beside it", { $bytes: 0, x: 1 }, '{"$bytes":0,"x":1}'],
  ];

  it.each(lookalikes)("keeps %s in a mixed body beside real bytes", (_name, value, json) => {
    const body = encodeMixed({ show: value, pdf: bytes(5) });
    expect(new TextDecoder().decode(body.subarray(4, 4 + u32Of(body)))).toBe(`{"show":${json},"pdf":{"$bytes":0}}`);
    expect(decodeMixed(body)).toEqual({ show: value, pdf: bytes(5) });
  });

  it.each(lookalikes)("keeps %s in an event payload", (_name, value, json) => {
    const wire = JSON.stringify(encodeEventPayload(value));
    expect(wire).toBe(json);
    expect(decodeEventPayload(wire)).toEqual(value);
  });
});

function u32Of(body: Uint8Array) {
  return new DataView(body.buffer, body.byteOffset, 4).getUint32(0, true);
}

describe("byte fields of event payloads", () => {
  it.each([
    ["a record with bytes", '{"update":{"$bytes":"AAH/"},"vv":{"$bytes":""}}', { update: bytes(0, 1, 255), vv: bytes() }],
    ["a plain text payload", '"dark"', "dark"],
    ["null", "null", null],
    ["an object that only resembles a marker", '{"$bytes":"AA==","x":1}', { $bytes: "AA==", x: 1 }],
  ])("decodes %s", (_name, json, expected) => {
    expect(decodeEventPayload(json)).toEqual(expected);
  });

  it.each([
    ["a marker that is not text", '{"$bytes":3}'],
    ["text that is not base64", '{"$bytes":"%%%"}'],
  ])("refuses %s", (_name, json) => {
    expect(() => decodeEventPayload(json)).toThrow(ByteValueError);
  });

  it("encodes bytes as base64 markers that decode back, large ones included", () => {
    // Larger than one chunk of the encoder.
    const large = new Uint8Array(70_000).map((_, i) => i % 251);
    const wire = JSON.stringify(encodeEventPayload({ docKind: "show", update: large, list: [bytes(1)] }));
    expect(JSON.parse(wire).list[0]).toEqual({ $bytes: "AQ==" });
    const decoded = decodeEventPayload(wire) as { docKind: string; update: Uint8Array; list: Uint8Array[] };
    expect(decoded.docKind).toBe("show");
    expect(Buffer.from(decoded.update).equals(Buffer.from(large))).toBe(true);
    expect(decoded.list).toEqual([bytes(1)]);
  });
});

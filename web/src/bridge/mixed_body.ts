// The mixed form of a command body or answer: JSON with byte values, sent
// as real bytes. Layout: u32 LE length N, N bytes of JSON in which the k-th
// byte value (in the order the JSON text meets them) is {"$bytes": k}, then
// for each k a u64 LE length and the bytes.
import { BytePieces, ByteValueError, concatBytes, replaceBytes, reviveBytes } from "./byte_values";
import { decodeUtf8 } from "./utf8";

export const MIXED_TYPE = "application/x-orvelle-mixed";

export function encodeMixed(value: unknown): Uint8Array<ArrayBuffer> {
  return concatBytes(encodeMixedParts(value));
}

// The same body as consecutive pieces: the byte values are the caller's own
// arrays (a BytePieces value its pieces), not copies (the command socket
// sends them as they are).
export function encodeMixedParts(value: unknown): Uint8Array[] {
  const sections: (Uint8Array | BytePieces)[] = [];
  const json = new TextEncoder().encode(
    JSON.stringify(
      replaceBytes(value, (bytes) => {
        sections.push(bytes);
        return sections.length - 1;
      }),
    ),
  );
  const head = new Uint8Array(4 + json.length);
  new DataView(head.buffer).setUint32(0, json.length, true);
  head.set(json, 4);
  const parts: Uint8Array[] = [head];
  for (const section of sections) {
    const length = new Uint8Array(8);
    new DataView(length.buffer).setBigUint64(0, BigInt(section.length), true);
    parts.push(length, ...(section instanceof BytePieces ? section.pieces : [section]));
  }
  return parts;
}

// Decodes a mixed answer; byte values are views into `body`, not copies.
// A malformed body is refused with a ByteValueError, whatever its lengths claim.
export function decodeMixed(body: Uint8Array): unknown {
  const view = new DataView(body.buffer, body.byteOffset, body.byteLength);
  if (body.length < 4) throw new ByteValueError("Mixed answer is too short");
  const jsonLength = view.getUint32(0, true);
  if (jsonLength > body.length - 4) throw new ByteValueError("Mixed answer's JSON runs past its end");
  let json: unknown;
  try {
    json = JSON.parse(decodeUtf8(body.subarray(4, 4 + jsonLength)));
  } catch {
    throw new ByteValueError("Mixed answer's JSON is malformed");
  }
  const parts: Uint8Array[] = [];
  let at = 4 + jsonLength;
  while (at < body.length) {
    if (body.length - at < 8) throw new ByteValueError("Mixed answer ends inside a length");
    const length = view.getBigUint64(at, true);
    if (length > BigInt(body.length - at - 8)) throw new ByteValueError("Mixed answer's bytes run past its end");
    parts.push(body.subarray(at + 8, at + 8 + Number(length)));
    at += 8 + Number(length);
  }
  return reviveBytes(json, (marker) => {
    if (typeof marker !== "number" || !Number.isInteger(marker) || marker < 0 || marker >= parts.length) {
      throw new ByteValueError("Mixed answer names a byte value it does not carry");
    }
    return parts[marker]!;
  });
}

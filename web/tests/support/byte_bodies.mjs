// Byte values in the stand-in core's answers, requests and events, in the
// bridge's forms (docs/bridge.md): raw bytes, the mixed form, and
// {"$bytes": base64} inside event payloads.

const isBytes = (value) => value instanceof Uint8Array;
// An object's own key of a marker's shape travels with one more "$".
const markerLikeKey = (keys) => (keys.length === 1 && /^\$+bytes$/.test(keys[0]) ? keys[0] : undefined);

function replaceBytes(value, encode) {
  if (isBytes(value)) return { $bytes: encode(value) };
  if (Array.isArray(value)) return value.map((item) => replaceBytes(item, encode));
  if (value && typeof value === "object") {
    const escape = markerLikeKey(Object.keys(value)) !== undefined;
    return Object.fromEntries(Object.entries(value).map(([k, v]) => [escape ? `$${k}` : k, replaceBytes(v, encode)]));
  }
  return value;
}

function reviveBytes(value, decode) {
  if (Array.isArray(value)) return value.map((item) => reviveBytes(item, decode));
  if (value && typeof value === "object") {
    const keys = Object.keys(value);
    const markerLike = markerLikeKey(keys);
    if (markerLike === "$bytes") return decode(value.$bytes);
    if (markerLike !== undefined) return { [markerLike.slice(1)]: reviveBytes(value[markerLike], decode) };
    return Object.fromEntries(keys.map((k) => [k, reviveBytes(value[k], decode)]));
  }
  return value;
}

function containsBytes(value) {
  if (isBytes(value)) return true;
  if (Array.isArray(value)) return value.some(containsBytes);
  if (value && typeof value === "object") return Object.values(value).some(containsBytes);
  return false;
}

export function encodeMixed(value) {
  const parts = [];
  const json = Buffer.from(JSON.stringify(replaceBytes(value, (bytes) => parts.push(bytes) - 1)));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(json.length);
  const pieces = [head, json];
  for (const part of parts) {
    const length = Buffer.alloc(8);
    length.writeBigUInt64LE(BigInt(part.length));
    pieces.push(length, Buffer.from(part.buffer, part.byteOffset, part.byteLength));
  }
  return Buffer.concat(pieces);
}

export function decodeMixed(body) {
  const jsonLength = body.readUInt32LE(0);
  const json = JSON.parse(body.subarray(4, 4 + jsonLength).toString("utf8"));
  const parts = [];
  for (let at = 4 + jsonLength; at < body.length; ) {
    const length = Number(body.readBigUInt64LE(at));
    parts.push(new Uint8Array(body.subarray(at + 8, at + 8 + length)));
    at += 8 + length;
  }
  return reviveBytes(json, (index) => parts[index]);
}

// The Content-Type and body of an answer.
export function answerBody(value) {
  if (isBytes(value)) return ["application/octet-stream", Buffer.from(value.buffer, value.byteOffset, value.byteLength)];
  if (containsBytes(value)) return ["application/x-orvelle-mixed", encodeMixed(value)];
  return ["application/json", JSON.stringify(value ?? null)];
}

export function eventPayloadJson(payload) {
  return JSON.stringify(replaceBytes(payload, (bytes) => Buffer.from(bytes).toString("base64")));
}

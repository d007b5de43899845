// Byte values inside JSON. JSON has no bytes, so both directions of the
// bridge stand a marker object {"$bytes": x} in for each Uint8Array: x is an
// index into the parts of a mixed body, or base64 text inside an event. So
// that a marker is always a byte value, a show's own object of that shape
// (one key of the form "$…$bytes") travels with one more "$" in its key.

const MARKER = "$bytes";
const MARKER_LIKE = /^\$+bytes$/;

// The only key of an object that looks like a marker (escaped or not).
function markerLikeKey(keys: readonly string[]): string | undefined {
  return keys.length === 1 && MARKER_LIKE.test(keys[0]!) ? keys[0] : undefined;
}
// Deeper values than this are refused rather than risking the stack.
const MAX_DEPTH = 256;

export class ByteValueError extends Error {}

// One byte value held in pieces (a large file written in parts): the mixed
// body carries the pieces one after another, so the page never joins them.
export class BytePieces {
  constructor(readonly pieces: readonly Uint8Array[]) {}

  get length(): number {
    return this.pieces.reduce((sum, piece) => sum + piece.length, 0);
  }

  joined(): Uint8Array {
    return this.pieces.length === 1 ? this.pieces[0]! : concatBytes(this.pieces);
  }
}

export function isBytes(value: unknown): value is Uint8Array | BytePieces {
  return value instanceof Uint8Array || value instanceof BytePieces;
}

// A copy of `value` with every byte value replaced by `{"$bytes": encode(bytes)}`.
export function replaceBytes(value: unknown, encode: (bytes: Uint8Array | BytePieces) => unknown, depth = 0): unknown {
  if (depth > MAX_DEPTH) throw new ByteValueError("Value is nested too deeply");
  if (isBytes(value)) return { [MARKER]: encode(value) };
  if (Array.isArray(value)) return value.map((item) => replaceBytes(item, encode, depth + 1));
  if (isPlainObject(value)) {
    const entries = Object.entries(value);
    const escape = markerLikeKey(entries.map(([key]) => key)) !== undefined;
    const out: Record<string, unknown> = {};
    for (const [key, item] of entries) out[escape ? `$${key}` : key] = replaceBytes(item, encode, depth + 1);
    return out;
  }
  return value;
}

// A copy of `value` with every marker object turned back into bytes by `decode`.
export function reviveBytes(value: unknown, decode: (marker: unknown) => Uint8Array, depth = 0): unknown {
  if (depth > MAX_DEPTH) throw new ByteValueError("Value is nested too deeply");
  if (Array.isArray(value)) return value.map((item) => reviveBytes(item, decode, depth + 1));
  if (isPlainObject(value)) {
    const keys = Object.keys(value);
    const markerLike = markerLikeKey(keys);
    if (markerLike === MARKER) return decode(value[MARKER]);
    if (markerLike !== undefined) return { [markerLike.slice(1)]: reviveBytes(value[markerLike], decode, depth + 1) };
    const out: Record<string, unknown> = {};
    for (const key of keys) out[key] = reviveBytes(value[key], decode, depth + 1);
    return out;
  }
  return value;
}

export function containsBytes(value: unknown, depth = 0): boolean {
  if (depth > MAX_DEPTH) return false;
  if (isBytes(value)) return true;
  if (Array.isArray(value)) return value.some((item) => containsBytes(item, depth + 1));
  if (isPlainObject(value)) return Object.values(value).some((item) => containsBytes(item, depth + 1));
  return false;
}

function isPlainObject(value: unknown): value is Record<string, unknown> {
  if (typeof value !== "object" || value === null) return false;
  const proto = Object.getPrototypeOf(value) as unknown;
  return proto === Object.prototype || proto === null;
}

// Base64 without the 64 KiB argument limits of String.fromCharCode(...bytes).
// The pieces one after another in one new array.
export function concatBytes(parts: readonly Uint8Array[]): Uint8Array<ArrayBuffer> {
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

export function bytesToBase64(bytes: Uint8Array): string {
  let binary = "";
  const chunk = 0x8000;
  for (let i = 0; i < bytes.length; i += chunk) {
    binary += String.fromCharCode.apply(null, bytes.subarray(i, i + chunk) as unknown as number[]);
  }
  return btoa(binary);
}

export function base64ToBytes(text: string): Uint8Array {
  let binary: string;
  try {
    binary = atob(text);
  } catch {
    throw new ByteValueError("Byte value is not valid base64");
  }
  const bytes = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
  return bytes;
}

// Event payloads (JSON text from the core) with their base64 byte fields as Uint8Array.
export function decodeEventPayload(payload: unknown): unknown {
  const value: unknown = typeof payload === "string" ? JSON.parse(payload) : payload;
  return reviveBytes(value, (marker) => {
    if (typeof marker !== "string") throw new ByteValueError("Byte value in an event is not base64 text");
    return base64ToBytes(marker);
  });
}

export function encodeEventPayload(payload: unknown): unknown {
  return replaceBytes(payload, (bytes) => bytesToBase64(bytes instanceof BytePieces ? bytes.joined() : bytes));
}

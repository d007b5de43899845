// A command's request and answer bodies as the core reads and writes them
// (docs/bridge.md): JSON, raw bytes, or the mixed form when byte values sit
// inside the arguments. A failure comes back (status 400) as one JSON string.
import { containsBytes } from "./byte_values";
import { decodeMixed, encodeMixed, encodeMixedParts, MIXED_TYPE } from "./mixed_body";
import type { CommandArgs } from "./transport";
import { decodeUtf8 } from "./utf8";

const JSON_TYPE = "application/json";
const BYTES_TYPE = "application/octet-stream";

export function encodeRequest(args: CommandArgs): { type: string; body: BodyInit } {
  if (args instanceof Uint8Array) return { type: BYTES_TYPE, body: args as Uint8Array<ArrayBuffer> };
  if (containsBytes(args)) return { type: MIXED_TYPE, body: encodeMixed(args) };
  return { type: JSON_TYPE, body: JSON.stringify(args) };
}

// The same body as consecutive pieces, byte values not copied (for the command socket).
export function requestParts(args: CommandArgs): { type: string; parts: Uint8Array[] } {
  if (args instanceof Uint8Array) return { type: BYTES_TYPE, parts: [args] };
  if (containsBytes(args)) return { type: MIXED_TYPE, parts: encodeMixedParts(args) };
  return { type: JSON_TYPE, parts: [new TextEncoder().encode(JSON.stringify(args))] };
}

const isByteType = (type: string) => type.startsWith(BYTES_TYPE) || type.startsWith(MIXED_TYPE);

export function decodeAnswerBody(type: string, body: Uint8Array): unknown {
  if (type.startsWith(BYTES_TYPE)) return body;
  if (type.startsWith(MIXED_TYPE)) return decodeMixed(body);
  return JSON.parse(decodeUtf8(body));
}

export async function decodeAnswer(response: Response): Promise<unknown> {
  const type = response.headers.get("Content-Type") ?? "";
  if (isByteType(type)) return decodeAnswerBody(type, new Uint8Array(await response.arrayBuffer()));
  return response.json();
}

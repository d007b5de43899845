// How a page reaches the core: one request per command, over the command
// socket or as a POST to our own scheme (docs/bridge.md). Arguments travel as JSON, as raw bytes, or in the mixed
// form when byte values sit inside them; answers likewise. A failure comes
// back (status 400) as one JSON string, which the transport rejects with.
// Outside the application the web stub answers instead; tests swap in their own.
import { containsBytes } from "./byte_values";
import { decodeMixed, encodeMixed, encodeMixedParts, MIXED_TYPE } from "./mixed_body";
import { isAppShell, socketInfo } from "./shell_info";
import { socketTransport } from "./socket_transport";
import { webStubTransport } from "./web_stub";

export type CommandArgs = Record<string, unknown> | Uint8Array;

export interface Transport {
  invoke(command: string, args: CommandArgs): Promise<unknown>;
}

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
  return JSON.parse(new TextDecoder().decode(body));
}

export async function decodeAnswer(response: Response): Promise<unknown> {
  const type = response.headers.get("Content-Type") ?? "";
  if (isByteType(type)) return decodeAnswerBody(type, new Uint8Array(await response.arrayBuffer()));
  return response.json();
}

// `base` is empty inside the application (same origin); tests give a server's address.
export function ipcTransport(base = ""): Transport {
  return {
    async invoke(command, args) {
      const { type, body } = encodeRequest(args);
      const response = await fetch(`${base}/__ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": type },
        body,
      });
      const value = await decodeAnswer(response);
      if (!response.ok) throw value;
      return value;
    },
  };
}

let current: Transport | undefined;

export function setTransport(transport: Transport | undefined): void {
  current = transport;
}

// Inside the application: the command socket when the core offers one, the scheme otherwise.
function appTransport(): Transport {
  const socket = socketInfo();
  return socket ? socketTransport(socket, ipcTransport()) : ipcTransport();
}

export function transport(): Transport {
  current ??= isAppShell() ? appTransport() : webStubTransport;
  return current;
}

// How a page reaches the core: one POST per command to our own scheme
// (docs/bridge.md). Arguments travel as JSON, as raw bytes, or in the mixed
// form when byte values sit inside them; answers likewise. A failure comes
// back (status 400) as one JSON string, which the transport rejects with.
// Outside the application the web stub answers instead; tests swap in their own.
import { containsBytes } from "./byte_values";
import { decodeMixed, encodeMixed, MIXED_TYPE } from "./mixed_body";
import { isAppShell } from "./shell_info";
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

export async function decodeAnswer(response: Response): Promise<unknown> {
  const type = response.headers.get("Content-Type") ?? "";
  if (type.startsWith(BYTES_TYPE)) return new Uint8Array(await response.arrayBuffer());
  if (type.startsWith(MIXED_TYPE)) return decodeMixed(new Uint8Array(await response.arrayBuffer()));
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

export function transport(): Transport {
  current ??= isAppShell() ? ipcTransport() : webStubTransport;
  return current;
}

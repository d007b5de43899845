// How a page reaches the core: one POST per command to our own scheme.
// JSON arguments travel as application/json, raw bytes as
// application/octet-stream; a failure comes back (status 400) as one JSON
// string. Tests and plain browsers swap in another transport.
export type CommandArgs = Record<string, unknown> | Uint8Array;

export interface Transport {
  invoke(command: string, args: CommandArgs): Promise<unknown>;
}

export const ipcTransport: Transport = {
  async invoke(command, args) {
    const binary = args instanceof Uint8Array;
    const response = await fetch(`/__ipc/${encodeURIComponent(command)}`, {
      method: "POST",
      headers: { "Content-Type": binary ? "application/octet-stream" : "application/json" },
      body: binary ? (args as Uint8Array<ArrayBuffer>) : JSON.stringify(args),
    });
    const type = response.headers.get("Content-Type") ?? "";
    const value: unknown = type.startsWith("application/octet-stream")
      ? new Uint8Array(await response.arrayBuffer())
      : await response.json();
    if (!response.ok) throw value;
    return value;
  },
};

let current: Transport = ipcTransport;

export function setTransport(transport: Transport): void {
  current = transport;
}

export function transport(): Transport {
  return current;
}

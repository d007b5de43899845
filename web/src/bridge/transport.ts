// How a page reaches the core: one call per command, whose arguments travel
// as JSON, as raw bytes, or in the mixed form when byte values sit inside
// them (docs/bridge.md). The command socket, the scheme's POSTs and the web
// stub each implement it; `current_transport.ts` chooses one.
export type CommandArgs = Record<string, unknown> | Uint8Array;

export interface Transport {
  invoke(command: string, args: CommandArgs): Promise<unknown>;
}

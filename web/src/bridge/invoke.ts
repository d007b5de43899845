// The bare bridge call: resolves with the command's result or rejects with
// its error text. Pages use appInvoke; this is for the few calls whose
// failures must never pop up (log forwarding, the title bar's double click).
import { transport } from "./current_transport";
import type { CommandArgs } from "./transport";

export async function invoke<T>(command: string, args: CommandArgs = {}): Promise<T> {
  return (await transport().invoke(command, args)) as T;
}

// The pages' entry to core commands: `invoke` resolves with the command's
// result or rejects with its error text.
import { transport, type CommandArgs } from "./transport";

export async function invoke<T>(command: string, args: CommandArgs = {}): Promise<T> {
  return (await transport().invoke(command, args)) as T;
}

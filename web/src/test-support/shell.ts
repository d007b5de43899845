// Puts a test inside or outside the application: the shell info the core
// would define, and fresh transport and event bus choices.
import { setEventBus } from "../bridge/events/bus";
import type { Platform } from "../bridge/shell_info";
import { setTransport, type CommandArgs, type Transport } from "../bridge/transport";
import { resetWebStub } from "../bridge/web_stub";

export function insideApp(label: string, platform: Platform = "linux"): void {
  (globalThis as { __orvelleShell?: unknown }).__orvelleShell = { label, platform };
  setTransport(undefined);
  setEventBus(undefined);
}

export function outsideApp(): void {
  delete (globalThis as { __orvelleShell?: unknown }).__orvelleShell;
  setTransport(undefined);
  setEventBus(undefined);
  resetWebStub();
}

export interface Call {
  command: string;
  args: CommandArgs;
}

// A core that answers from a table: a function's result, or its throw as the failure.
export function fakeCore(handlers: Record<string, (args: CommandArgs) => unknown> = {}) {
  const calls: Call[] = [];
  const transport: Transport = {
    async invoke(command, args) {
      calls.push({ command, args });
      const handler = handlers[command];
      if (!handler) throw `Command ${command} not found`;
      return handler(args);
    },
  };
  setTransport(transport);
  return { calls, handlers, named: (command: string) => calls.filter((c) => c.command === command) };
}

// Lets pending promise callbacks run.
export const settle = () => new Promise((done) => setTimeout(done, 0));

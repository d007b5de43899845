// Puts a test inside or outside the application: the shell info the core
// would define, fresh transport and event bus choices, and a fake core.
import { setTransport } from "../bridge/current_transport";
import { setEventBus } from "../bridge/events/current_bus";
import type { Platform } from "../bridge/shell_info";
import type { CommandArgs, Transport } from "../bridge/transport";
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

type Handler = (args: CommandArgs) => unknown;
type Deliver = (name: string, payloadJson: unknown, handlerIds: unknown) => void;

export function deliverRaw(...args: Parameters<Deliver>): void {
  (globalThis as unknown as { __orvelleDeliverEvent: Deliver }).__orvelleDeliverEvent(...args);
}

// A core that answers from a table: a handler's result, or its throw as the
// failure. It keeps the page's listeners as the real core does, and `send`
// delivers an event sent to all windows (null) or to one window's label.
export function fakeCore(handlers: Record<string, Handler> = {}) {
  const calls: Call[] = [];
  const listeners = new Map<number, { event: string; target: string | null }>();
  const events: Record<string, Handler> = {
    "platform:event.listen": (args) => {
      const { event, handler, target } = args as { event: string; handler: number; target: string | null };
      listeners.set(handler, { event, target });
      return null;
    },
    "platform:event.unlisten": (args) => listeners.delete((args as { handler: number }).handler) && null,
    "platform:event.emit": (args) => core.send(...eventOf(args), null),
    "platform:event.emit_to": (args) => core.send(...eventOf(args), (args as { target: string }).target),
  };
  const eventOf = (args: CommandArgs) => {
    const { event, payload } = args as { event: string; payload: unknown };
    return [event, payload] as const;
  };
  const transport: Transport = {
    async invoke(command, args) {
      calls.push({ command, args });
      const handler = handlers[command] ?? events[command];
      if (!handler) throw `Command ${command} not found`;
      return handler(args);
    },
  };
  setTransport(transport);
  const core = {
    calls,
    listeners,
    named: (command: string) => calls.filter((c) => c.command === command),
    send(event: string, payload: unknown, to: string | null = null) {
      const ids = [...listeners].filter(
        ([, l]) => l.event === event && (to === null || l.target === null || l.target === to),
      );
      deliverRaw(event, JSON.stringify(payload), ids.map(([id]) => id));
      return null;
    },
  };
  return core;
}

// Lets pending promise callbacks run.
export const settle = () => new Promise((done) => setTimeout(done, 0));

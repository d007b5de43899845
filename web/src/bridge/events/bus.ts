// Where a page's events go: the core's bus inside the application, the page
// itself outside it. Tests may put their own bus in place.
import { isAppShell } from "../shell_info";
import { coreBus } from "./core_bus";
import { localBus } from "./local_bus";

export interface ReceivedEvent<P = unknown> {
  event: string;
  payload: P;
}

export type EventHandler<P = unknown> = (event: ReceivedEvent<P>) => void;
export type Unlisten = () => void;

export interface EventBus {
  // `target` null: any target; otherwise the label the listener is for.
  listen(event: string, handler: EventHandler, target?: string | null): Promise<Unlisten>;
  emit(event: string, payload: unknown): Promise<void>;
  emitTo(label: string, event: string, payload: unknown): Promise<void>;
}

let current: EventBus | undefined;

export function setEventBus(bus: EventBus | undefined): void {
  current = bus;
}

export function eventBus(): EventBus {
  current ??= isAppShell() ? coreBus() : localBus;
  return current;
}

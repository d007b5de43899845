// The pages' only way to use events: typed by the catalogue, routed to the
// core's bus inside the application and kept in the page outside it.
import type { ReceivedEvent, Unlisten } from "./events/bus";
import { eventBus } from "./events/current_bus";
import type { EventName, PayloadOf } from "./events/catalogue";

export interface ListenOptions {
  // The window label the listener is for; any target when absent or null.
  target?: string | null;
}

export function appListen<E extends EventName>(
  event: E,
  handler: (event: ReceivedEvent<PayloadOf<E>>) => void,
  options: ListenOptions = {},
): Promise<Unlisten> {
  return eventBus().listen(event, handler as (event: ReceivedEvent) => void, options.target ?? null);
}

export function appEmit<E extends EventName>(event: E, payload: PayloadOf<E>): Promise<void> {
  return eventBus().emit(event, payload);
}

export function appEmitTo<E extends EventName>(label: string, event: E, payload: PayloadOf<E>): Promise<void> {
  return eventBus().emitTo(label, event, payload);
}

// What a page's event bus offers: listening to the core's events and
// sending them. `core_bus.ts` and `local_bus.ts` implement it;
// `current_bus.ts` chooses one.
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

// Events inside one page, used when the page runs outside the application:
// whatever the page sends it hears itself, whatever label it names.
import type { EventBus, EventHandler } from "./bus";

const target = new EventTarget();

export const localBus: EventBus = {
  async listen(event, handler: EventHandler) {
    const listener = (e: Event) => handler({ event, payload: (e as CustomEvent<unknown>).detail });
    target.addEventListener(event, listener);
    return () => target.removeEventListener(event, listener);
  },
  async emit(event, payload) {
    target.dispatchEvent(new CustomEvent(event, { detail: payload }));
  },
  async emitTo(_label, event, payload) {
    target.dispatchEvent(new CustomEvent(event, { detail: payload }));
  },
};

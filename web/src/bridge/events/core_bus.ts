// The core's event bus as a page sees it (docs/bridge.md): each listener is
// registered with the core under an id the page chooses; the core decides
// who hears an event and calls `window.__orvelleDeliverEvent` with its name,
// its payload as JSON text and the ids of the listeners that hear it. Byte
// fields travel as {"$bytes": base64}. A page with a command connection gets
// its events there instead, payload already read, byte fields as bytes
// (`__orvelleDeliverEventValue`, called by the socket transport).
import { decodeEventPayload, encodeEventPayload } from "../byte_values";
import { invoke } from "../invoke";
import { appLogger } from "../log/app_logger";
import type { DeliverEventValue } from "../socket_transport";
import type { EventBus, EventHandler } from "./bus";

interface Listener {
  event: string;
  handler: EventHandler;
}

export type DeliverEvent = (name: string, payloadJson: unknown, handlerIds: unknown) => void;

function createCoreBus(): EventBus & { deliver: DeliverEvent; deliverValue: DeliverEventValue } {
  const listeners = new Map<number, Listener>();
  let nextId = 1;

  const hearingOf = (name: string, handlerIds: unknown) => {
    const ids = Array.isArray(handlerIds) ? handlerIds : [];
    return ids.flatMap((id) => {
      const listener = typeof id === "number" ? listeners.get(id) : undefined;
      return listener && listener.event === name ? [listener] : [];
    });
  };

  const deliver: DeliverEvent = (name, payloadJson, handlerIds) => {
    if (hearingOf(name, handlerIds).length === 0) return;
    let payload: unknown;
    try {
      payload = decodeEventPayload(payloadJson);
    } catch (error) {
      appLogger.error(`Dropped event ${name}: unreadable payload`, error);
      return;
    }
    deliverValue(name, payload, handlerIds as number[]);
  };

  const deliverValue: DeliverEventValue = (name, payload, handlerIds) => {
    for (const listener of hearingOf(name, handlerIds)) {
      try {
        listener.handler({ event: name, payload });
      } catch (error) {
        appLogger.error(`A listener of ${name} failed`, error);
      }
    }
  };

  return {
    deliver,
    deliverValue,
    async listen(event, handler, target = null) {
      const id = nextId++;
      // Known to the page before the core answers, so nothing sent meanwhile is missed.
      listeners.set(id, { event, handler });
      try {
        await invoke("platform:event.listen", { event, handler: id, target });
      } catch (error) {
        listeners.delete(id);
        throw error;
      }
      return () => {
        if (listeners.delete(id)) invoke("platform:event.unlisten", { event, handler: id }).catch(() => undefined);
      };
    },
    async emit(event, payload) {
      await invoke("platform:event.emit", { event, payload: encodeEventPayload(payload) });
    },
    async emitTo(label, event, payload) {
      await invoke("platform:event.emit_to", { target: label, event, payload: encodeEventPayload(payload) });
    },
  };
}

let installed: ReturnType<typeof createCoreBus> | undefined;

// One bus per page, reachable by the core under `window.__orvelleDeliverEvent`.
export function coreBus(): EventBus {
  if (!installed) {
    installed = createCoreBus();
    const hooks = globalThis as { __orvelleDeliverEvent?: DeliverEvent; __orvelleDeliverEventValue?: DeliverEventValue };
    hooks.__orvelleDeliverEvent = installed.deliver;
    hooks.__orvelleDeliverEventValue = installed.deliverValue;
  }
  return installed;
}

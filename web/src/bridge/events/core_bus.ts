// The core's event bus as a page sees it (docs/bridge.md): listeners are
// registered with the core, which calls `window.__orvelleDeliverEvent` with
// each event's name, payload JSON and where it was sent; the page hands it to
// its matching listeners. Byte fields travel as {"$bytes": base64}.
import { appLogger } from "../../shell/app_logger";
import { decodeEventPayload, encodeEventPayload } from "../byte_values";
import { invoke } from "../invoke";
import type { EventBus, EventHandler } from "./bus";
import { listenerMatches, sentToFrom } from "./target_match";

interface Listener {
  event: string;
  target: string | null;
  handler: EventHandler;
}

export type DeliverEvent = (name: string, payloadJson: unknown, sentTo?: unknown) => void;

function createCoreBus(): EventBus & { deliver: DeliverEvent } {
  const listeners = new Map<number, Listener>();
  let nextId = 1;

  const deliver: DeliverEvent = (name, payloadJson, rawSentTo) => {
    const sentTo = sentToFrom(rawSentTo);
    const matching = [...listeners.values()].filter((l) => l.event === name && listenerMatches(l.target, sentTo));
    if (matching.length === 0) return;
    let payload: unknown;
    try {
      payload = decodeEventPayload(payloadJson);
    } catch (error) {
      appLogger.error(`Dropped event ${name}: unreadable payload`, error);
      return;
    }
    for (const listener of matching) {
      try {
        listener.handler({ event: name, payload });
      } catch (error) {
        appLogger.error(`A listener of ${name} failed`, error);
      }
    }
  };

  return {
    deliver,
    async listen(event, handler, target = null) {
      const id = nextId++;
      // Registered before the core knows, so nothing sent meanwhile is missed.
      listeners.set(id, { event, target, handler });
      try {
        await invoke("platform:event.listen", { event, target, id });
      } catch (error) {
        listeners.delete(id);
        throw error;
      }
      return () => {
        if (listeners.delete(id)) invoke("platform:event.unlisten", { event, id }).catch(() => undefined);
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
    (globalThis as { __orvelleDeliverEvent?: DeliverEvent }).__orvelleDeliverEvent = installed.deliver;
  }
  return installed;
}

// A fresh bus, not installed; for tests.
export const createCoreBusForTest = createCoreBus;

// Makes a browser page believe it runs inside the application, with the
// page server standing in for the core: the shell info the core would
// define, and an event bus that keeps the page's listeners and hands the
// events the page sends back to it (docs/bridge.md).

export async function openAsAppWindow(context, url, { label, platform = "linux", viewport }) {
  const page = await context.newPage();
  if (viewport) await page.setViewportSize(viewport);
  await page.addInitScript((info) => {
    window.__orvelleShell = info;
  }, { label, platform });
  await page.goto(url);
  return page;
}

import { eventPayloadJson } from "./byte_bodies.mjs";

// `currentPage()` is the one page the bus serves; it is asked at each send.
export function standInEventBus(currentPage) {
  const listeners = new Map();
  // To all windows (null) or to one window by its label.
  const send = (event, payload, to = null) => {
    const ids = [...listeners]
      .filter(([, l]) => l.event === event && (to === null || l.target === null || l.target === to))
      .map(([id]) => id);
    return currentPage().evaluate(
      ([name, json, handlerIds]) => window.__orvelleDeliverEvent(name, json, handlerIds),
      [event, eventPayloadJson(payload), ids],
    );
  };
  const relay = (args, to) => {
    void send(args.event, args.payload, to).catch(() => {});
    return null;
  };
  const commands = {
    "platform:event.listen": ({ event, handler, target }) => {
      listeners.set(handler, { event, target: target ?? null });
      return null;
    },
    "platform:event.unlisten": ({ handler }) => {
      listeners.delete(handler);
      return null;
    },
    "platform:event.emit": (args) => relay(args, null),
    "platform:event.emit_to": (args) => relay(args, args.target),
  };
  // A new page starts without listeners.
  const reset = () => listeners.clear();
  return { commands, send, reset, listeners };
}

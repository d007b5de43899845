// Makes a browser page believe it runs inside the application, with the
// page server standing in for the core: the shell info the core would
// define, and an event bus that hands the page's own events back to it.

export async function openAsAppWindow(context, url, { label, platform = "linux" }) {
  const page = await context.newPage();
  await page.addInitScript((info) => {
    window.__orvelleShell = info;
  }, { label, platform });
  await page.goto(url);
  return page;
}

// Calls the page's event entry point as the core does: name, payload JSON, where it was sent.
export function deliverEvent(page, name, payload, sentTo = null) {
  return page.evaluate(
    ([n, json, to]) => window.__orvelleDeliverEvent(n, json, to),
    [name, JSON.stringify(payload), sentTo],
  );
}

// Command handlers for the page server's stand-in core: listeners are
// accepted and events the page sends come back to the page.
export function eventBusCommands(currentPage) {
  const relay = (args, sentTo) => {
    void deliverEvent(currentPage(), args.event, args.payload, sentTo).catch(() => {});
    return null;
  };
  return {
    "platform:event.listen": () => null,
    "platform:event.unlisten": () => null,
    "platform:event.emit": (args) => relay(args, null),
    "platform:event.emit_to": (args) => relay(args, args.target),
  };
}

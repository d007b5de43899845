// A show's script window and widgets window side by side in headless
// Chromium, each served with its own stand-in answers, sharing one stand-in
// core (real CRDT documents) and one event bus that delivers by window
// label, as the application's core does.
import { eventPayloadJson } from "./byte_bodies.mjs";
import { SCRIPT_PAGE, SCRIPT_WINDOW, plainAnswers, standinModule, viewports, wasmFactory, withDefault } from "./document_page.mjs";
import { openAsAppWindow } from "./standin_shell.mjs";
import { webDist } from "./paths.mjs";
import { startPageServer } from "./static_server.mjs";

export const WIDGETS_PAGE = "/pages/widgets/index.html";
export const WIDGETS_WINDOW = "Document:1-Widgets";

const SYNC = ["get_effective_username_command", "get_crdt_snapshot_command", "process_internal_crdt_event_command", "sync_crdt_vv_command"];

// Listeners per window; a send goes to one window (by label) or to all.
function windowsEventBus() {
  const windows = new Map();
  const send = async (event, payload, to = null) => {
    for (const [label, entry] of windows) {
      if (to !== null && label !== to) continue;
      const ids = [...entry.listeners]
        .filter(([, l]) => l.event === event && (l.target === null || to === null || l.target === to))
        .map(([id]) => id);
      if (ids.length === 0 || !entry.page) continue;
      await entry.page
        .evaluate(([name, json, handlerIds]) => window.__orvelleDeliverEvent(name, json, handlerIds), [event, eventPayloadJson(payload), ids])
        .catch(() => undefined);
    }
  };
  const commandsFor = (label) => {
    const entry = { page: undefined, listeners: new Map() };
    windows.set(label, entry);
    const relay = (args, to) => {
      void send(args.event, args.payload, to);
      return null;
    };
    return {
      entry,
      commands: {
        "platform:event.listen": ({ event, handler, target }) => {
          entry.listeners.set(handler, { event, target: target ?? null });
          return null;
        },
        "platform:event.unlisten": ({ handler }) => {
          entry.listeners.delete(handler);
          return null;
        },
        "platform:event.emit": (args) => relay(args, null),
        "platform:event.emit_to": (args) => relay(args, args.target),
      },
    };
  };
  return { send, commandsFor, windows };
}

// Opens the script window and the widgets window of `show`; resolves once both hold the core's documents.
// `extra` answers further commands of both windows.
export async function openDocumentWindows(suite, { show, pdf, theme = "light", username = null, extra = {}, scriptViewport = viewports.wide, widgetsViewport = { width: 900, height: 700 } }) {
  await suite.closeWindows?.();
  const { startStandinDocumentCore } = await standinModule();
  const core = await startStandinDocumentCore({
    crdt: await wasmFactory("orvelle_crdt_wasm"),
    common: await wasmFactory("orvelle_common_wasm"),
    show,
    username,
  });
  const bus = windowsEventBus();
  const widgetsServer = await startPageServer(webDist, {});
  const servers = { [SCRIPT_WINDOW]: suite.server, [WIDGETS_WINDOW]: widgetsServer };
  const entries = {};
  for (const [label, server] of Object.entries(servers)) {
    const { entry, commands } = bus.commandsFor(label);
    entries[label] = entry;
    const answers = { ...plainAnswers("Storm.shw", pdf), get_theme_value: () => theme, ...extra, ...commands };
    for (const name of SYNC) answers[name] = (args) => core.answer(label, name, args);
    server.setCommands(withDefault(answers));
  }
  core.onUpdate((event, payload) => void bus.send(event, payload));
  const script = await openAsAppWindow(suite.browser.context, `${suite.server.url}${SCRIPT_PAGE}`, { label: SCRIPT_WINDOW, viewport: scriptViewport });
  entries[SCRIPT_WINDOW].page = script;
  const widgets = await openAsAppWindow(suite.browser.context, `${widgetsServer.url}${WIDGETS_PAGE}`, { label: WIDGETS_WINDOW, viewport: widgetsViewport });
  entries[WIDGETS_WINDOW].page = widgets;
  suite.closeWindows = async () => {
    await script.close().catch(() => undefined);
    await widgets.close().catch(() => undefined);
    await widgetsServer.close();
    suite.closeWindows = undefined;
  };
  await script.waitForSelector("main[data-crdt-initialized='true']", { timeout: 20000 });
  await script.waitForSelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas", { timeout: 20000 });
  await widgets.waitForSelector(".widgets-window", { timeout: 20000 });
  return { script, widgets, core, bus, servers };
}

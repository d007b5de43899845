// The page's replica in a window of the real application, for the
// end-to-end tests: a test bundles this file, runs it in a blank page of a
// document window and drives it through `globalThis.__replicaHarness`. The
// synchronisation is the page's own; the only thing added is a way to lose
// the next show update on its way to the core.
import createCommonModule from "@wasm/orvelle_common_wasm.mjs";
import createCrdtModule from "@wasm/orvelle_crdt_wasm.mjs";

import { createShowActions } from "../actions/show_actions";
import { loadPageReplica } from "../page_replica";
import type { DocumentReplica } from "../replica";
import { startCrdtSync } from "../sync/sync_controller";
import { appSyncDeps } from "../sync/app_sync_deps";
import { asBytes } from "../sync/bytes";
import { appInvoke } from "../../bridge/app_invoke";
import { showFileJson } from "../view_support";

interface SentCommand {
  command: string;
  docKind: unknown;
  dropped: boolean;
}

// Moments on the machine's clock (page time plus the page's time origin), so
// that two windows' stamps compare: show updates sent, core updates received
// (with their size) and applied to the replica, and the frame after each
// change of the show replica; and the command socket's large messages
// (256 KiB or more) as the page hands them to WebKit and as WebKit hands them
// to the page.
interface Stamps {
  sent: number[];
  received: { at: number; bytes: number; applied: number }[];
  painted: number[];
  socket: { at: number; bytes: number; way: "out" | "in" }[];
}

const LARGE_MESSAGE = 256 << 10;

// The page's WebSockets, as the transport opens them, with their large
// messages stamped on the way out and in.
function stampSocketMessages(stamps: Stamps): void {
  const Base = globalThis.WebSocket;
  if (!Base) return;
  globalThis.WebSocket = class extends Base {
    constructor(url: string | URL, protocols?: string | string[]) {
      super(url, protocols);
      this.addEventListener("message", (event) => {
        const { data } = event as MessageEvent;
        if (data instanceof ArrayBuffer && data.byteLength >= LARGE_MESSAGE) {
          stamps.socket.push({ at: clock(), bytes: data.byteLength, way: "in" });
        }
      });
    }
    override send(data: string | ArrayBufferLike | Blob | ArrayBufferView): void {
      super.send(data);
      if (ArrayBuffer.isView(data) && data.byteLength >= LARGE_MESSAGE) {
        stamps.socket.push({ at: clock(), bytes: data.byteLength, way: "out" });
      }
    }
  };
}

interface Harness {
  replica: DocumentReplica;
  actions: ReturnType<typeof createShowActions>;
  ready: boolean;
  dropShowUpdates: number;
  sent: SentCommand[];
  stamps: Stamps;
}

const clock = () => performance.timeOrigin + performance.now();

let harness: Harness | undefined;

const fromBase64 = (text: string) => Uint8Array.from(atob(text), (char) => char.charCodeAt(0));

function running(): Harness {
  if (!harness) throw new Error("The replica harness has not started");
  return harness;
}

// Loads both modules from the given bytes and starts the page's synchronisation.
async function start(wasm: { common: string; crdt: string }): Promise<void> {
  const stamps: Stamps = { sent: [], received: [], painted: [], socket: [] };
  stampSocketMessages(stamps);
  const replica = await loadPageReplica({
    common: (options) => createCommonModule({ ...options, wasmBinary: fromBase64(wasm.common) }),
    crdt: (options) => createCrdtModule({ ...options, wasmBinary: fromBase64(wasm.crdt) }),
  });
  const state: Harness = { replica, actions: createShowActions(replica), ready: false, dropShowUpdates: 0, sent: [], stamps };
  harness = state;
  const deps = appSyncDeps(replica, (ready) => (state.ready = ready));
  replica.subscribeShow(() => requestAnimationFrame(() => setTimeout(() => stamps.painted.push(clock()))));
  startCrdtSync({
    ...deps,
    listen: (event, handler) =>
      deps.listen(event, (payload) => {
        const at = clock();
        handler(payload);
        if (payload.docKind === "show") stamps.received.push({ at, bytes: asBytes(payload.update)?.length ?? 0, applied: clock() });
      }),
    invoke: (command, args) => {
      if (command === "process_internal_crdt_event_command" && args?.docKind === "show") stamps.sent.push(clock());
      const drop =
        command === "process_internal_crdt_event_command" && args?.docKind === "show" && state.dropShowUpdates > 0;
      state.sent.push({ command, docKind: args?.docKind, dropped: drop });
      if (!drop) return deps.invoke(command, args);
      state.dropShowUpdates -= 1;
      return Promise.resolve(null);
    },
  });
}

function cues(): { id: string; cueNotes: unknown; cueDescription: unknown }[] {
  return running().replica.readShow().cues.map(({ id, cueNotes, cueDescription }) => ({ id, cueNotes, cueDescription }));
}

const api = {
  start,
  ready: () => harness?.ready === true,
  cues,
  sent: () => running().sent,
  dropNextShowUpdate: () => void (running().dropShowUpdates += 1),
  setCueNote: (id: string, note: string) => running().actions.updateCueNote(id, note),
  undo: () => running().replica.undo(),
  stamps: () => running().stamps,
  // The page's save as the script page makes it with its PDF unchanged (the
  // show alone: the core writes the PDF it keeps); answers the milliseconds
  // of the save command alone.
  save: async (): Promise<number> => {
    const showFile = showFileJson(running().replica);
    const start = performance.now();
    await appInvoke("save_showfile_command", { showFile });
    return performance.now() - start;
  },
  // The same crossing without the save: the PDF's bytes to the core's
  // byte counter (needs the application's test hooks).
  sendPdfBytes: async (): Promise<number> => {
    const pdfData = asBytes(((await appInvoke("get_document_pdf", {})) as { pdfData?: unknown }).pdfData);
    const start = performance.now();
    await appInvoke("platform:automation.bytes_sink", { bytes: pdfData });
    return performance.now() - start;
  },
};

(globalThis as { __replicaHarness?: typeof api }).__replicaHarness = api;

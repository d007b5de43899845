// The core's side of one open show for browser tests of the document page:
// the show of a show file loaded into real CRDT documents (through the
// page's own mirror, as the core would hold it), the snapshot and sync
// commands answered as the core answers them, and every change a page sends
// kept, so that tests read the show the page made. Bundled for node by the
// page tests (tests/support/document_core.mjs).
import { loadCommonModule, type ModuleFactory } from "../../common/module";
import { loadCrdt, type CrdtModuleFactory } from "../../crdt";
import type { CoreUpdate } from "../sync/sync_controller";
import { replicaCrdtOf } from "../crdt_runtime";
import { DocumentReplica } from "../replica";
import { sharedLibrary } from "../shared_library";
import type { ShowState } from "../types";
import { FakeCore } from "./fake_core";

export interface StandinOptions {
  crdt: CrdtModuleFactory;
  common: ModuleFactory;
  // The "showFile" record of a show file.
  show: Record<string, unknown>;
  username?: string | null;
  documentNumber?: number;
}

export interface StandinDocumentCore {
  // Answers a page command of the document's window; undefined when it is not a sync command.
  answer(window: string, command: string, args: Record<string, unknown>): Promise<unknown>;
  // The core's updates for the pages ("crdt_update_<n>" payloads).
  onUpdate(listener: (event: string, payload: CoreUpdate & { origin?: unknown }) => void): void;
  show(): Record<string, unknown>;
  session(): Record<string, unknown>;
}

const SYNC_COMMANDS = new Set([
  "get_effective_username_command",
  "get_crdt_snapshot_command",
  "process_internal_crdt_event_command",
  "sync_crdt_vv_command",
]);

export async function startStandinDocumentCore(options: StandinOptions): Promise<StandinDocumentCore> {
  await loadCommonModule(options.common);
  const runtime = await loadCrdt(options.crdt);
  const core = new FakeCore(runtime, options.documentNumber ?? 1);
  core.username = options.username ?? null;

  const seed = new DocumentReplica({
    crdt: replicaCrdtOf(runtime),
    shared: sharedLibrary,
    invoke: async () => null,
    logger: { warn: () => undefined, error: (...values) => console.error(...values) },
  });
  seed.enableWrites();
  const file = options.show;
  seed.writeShow((draft: ShowState) => {
    draft.cues = structuredClone(file.cues) as ShowState["cues"];
    draft.cueCategories = structuredClone(file.cueCategories) as ShowState["cueCategories"];
    draft.settings = structuredClone(file.settings) as ShowState["settings"];
    draft.userSettingsByUsername = structuredClone(file.userSettingsByUsername) as ShowState["userSettingsByUsername"];
    draft.root.defaultUsername = (file.defaultUsername as string | null | undefined) ?? null;
  }, "initial-load:show");
  core.docs.show.import(seed.doc("show").export({ mode: "snapshot" }));
  core.docs.show.commit();

  const listeners: ((event: string, payload: CoreUpdate) => void)[] = [];
  const event = `crdt_update_${core.documentNumber}`;
  await core.listenFor()(event, (payload) => listeners.forEach((listener) => listener(event, payload)));

  return {
    async answer(window, command, args) {
      if (!SYNC_COMMANDS.has(command)) return undefined;
      return core.invokeFor(window)(command, args);
    },
    onUpdate(listener) {
      listeners.push(listener);
    },
    show: () => core.docs.show.toJSON(),
    session: () => core.docs.session.toJSON(),
  };
}

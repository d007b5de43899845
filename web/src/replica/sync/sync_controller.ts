// Keeps the page's replicas in step with the core's: loads both documents,
// sends local changes (show changes batched 100 ms after the last one into
// one update, session changes at once), applies the core's updates, exchanges version
// vectors every 10 seconds, repairs differences in either direction and
// falls back to a snapshot when a repair is too large or an update does not
// apply. Everything here is plain scheduling; the React hook only starts it.
import type { ReplicaDoc, ReplicaVersion, Unsubscribe } from "../crdt_port";
import type { DocumentReplica, Invoke, ReplicaLogger } from "../replica";
import type { DocKind } from "../types";
import { asBytes } from "./bytes";
import { docFromSnapshot } from "./snapshot_import";
import {
  LEGACY_ROOTS,
  MAX_REPAIR_BYTES,
  REPAIR_THROTTLE_MS,
  RESYNC_MESSAGE,
  SHOW_BATCH_MS,
  SHOW_NOT_LOADED_LOG,
  SHOW_NOT_LOADED_MESSAGE,
  SNAPSHOT_IMPORT_ATTEMPTS,
  SYNC_PROTOCOL_VERSION,
  VERSION_VECTOR_INTERVAL_MS,
} from "./constants";
import { Throttle } from "./throttle";

export interface CoreUpdate {
  origin?: unknown;
  docKind?: unknown;
  update?: unknown;
  vv?: unknown;
  protocolVersion?: unknown;
}

export interface SyncDeps {
  replica: DocumentReplica;
  decodeVersionVector(bytes: Uint8Array): ReplicaVersion;
  // The page's command wrapper: answers null after a failure (which it has shown).
  invoke: Invoke;
  // Registers for an event of every target; answers how to stop.
  listen(event: string, handler: (payload: CoreUpdate) => void): Promise<Unsubscribe>;
  // The pop-up in the page's own window.
  showFailure(text: string): void;
  logger: ReplicaLogger;
  now(): number;
  documentNumber: number | undefined;
  insideShell: boolean;
  setInitialized(ready: boolean): void;
  // Repairs above this size load a snapshot instead (tests use a small limit).
  maxRepairBytes?: number;
  // Whether an update's origin is this window: its own change, which it
  // holds already (the core does not send it back; this guards the page
  // against any path that still does).
  isOwnOrigin?(origin: unknown): boolean;
  // A snapshot of the document asked for before the run started, if any (taken once).
  earlySnapshot?(kind: DocKind): Promise<unknown> | undefined;
}

const KINDS: readonly DocKind[] = ["show", "session"];

const isKind = (value: unknown): value is DocKind => value === "show" || value === "session";

// Starts one run; answers its teardown.
export function startCrdtSync(deps: SyncDeps): () => void {
  const { replica, logger } = deps;
  deps.setInitialized(false);

  if (!deps.insideShell) {
    replica.enableWrites();
    seedDefaultCategories(deps);
    deps.setInitialized(true);
    return () => undefined;
  }

  replica.reset();
  let disposed = false;
  const cleanups: Unsubscribe[] = [];
  const throttles: Record<DocKind, Throttle> = {
    show: new Throttle(REPAIR_THROTTLE_MS, deps.now),
    session: new Throttle(REPAIR_THROTTLE_MS, deps.now),
  };
  const mismatchReported = new Set<DocKind>();
  // The core's updates that come before a document's snapshot is in: applied
  // after it, to the document that the snapshot made.
  const heldUpdates = new Map<DocKind, CoreUpdate[]>(KINDS.map((kind) => [kind, []]));

  const versionOf = (kind: DocKind) => replica.doc(kind).oplogVersion().encode();
  const sendUpdate = (kind: DocKind, update: Uint8Array, vv = versionOf(kind)) =>
    void deps.invoke("process_internal_crdt_event_command", { docKind: kind, update, vv, generation: replica.generation });
  const sendVersion = (kind: DocKind) =>
    void deps.invoke("sync_crdt_vv_command", { docKind: kind, vv: versionOf(kind), generation: replica.generation });
  const replyWithVersion = (kind: DocKind) => {
    if (throttles[kind].tryPass()) sendVersion(kind);
  };

  const loadSnapshot = async (kind: DocKind): Promise<Uint8Array | undefined> => {
    const bytes = asBytes(await deps.invoke("get_crdt_snapshot_command", { docKind: kind }));
    return bytes && bytes.length > 0 ? bytes : undefined;
  };

  const resync = async (kind: DocKind, reason: string): Promise<void> => {
    logger.warn(`CRDT snapshot re-sync for ${kind}: ${reason}`);
    deps.showFailure(RESYNC_MESSAGE);
    try {
      const snapshot = await loadSnapshot(kind);
      if (disposed || !snapshot) return;
      importCovering(replica, kind, snapshot, logger);
      replica.doc(kind).commit({ origin: `resync:${kind}` });
    } catch (error) {
      logger.error(`Failed to fetch ${kind} CRDT snapshot during re-sync:`, error);
    }
  };

  const repair = (kind: DocKind, remote: ReplicaVersion) => {
    if (!throttles[kind].tryPass()) return;
    let update: Uint8Array;
    try {
      update = replica.doc(kind).export({ mode: "update", from: remote });
    } catch (error) {
      logger.warn("CRDT repair export failed:", error);
      return;
    }
    if (update.length === 0) return;
    if (update.length > (deps.maxRepairBytes ?? MAX_REPAIR_BYTES)) void resync(kind, "repair-too-large");
    else sendUpdate(kind, update);
  };

  const onCoreUpdate = (payload: CoreUpdate) => {
    if (disposed || !isKind(payload.docKind) || deps.isOwnOrigin?.(payload.origin)) return;
    const kind = payload.docKind;
    const held = heldUpdates.get(kind);
    if (held) {
      held.push(payload);
      return;
    }
    if (payload.protocolVersion !== SYNC_PROTOCOL_VERSION) {
      if (mismatchReported.has(kind)) return;
      mismatchReported.add(kind);
      logger.warn(`Unsupported CRDT sync protocol version ${String(payload.protocolVersion)} for ${kind}`);
      void resync(kind, "protocol-version-mismatch");
      return;
    }
    const doc = replica.doc(kind);
    const update = asBytes(payload.update);
    if (update && update.length > 0) {
      try {
        doc.import(update);
        doc.commit();
      } catch (error) {
        logger.error(`Failed to import ${kind} CRDT update:`, error);
        void resync(kind, "import-error");
        return;
      }
    }
    const vv = asBytes(payload.vv);
    if (!vv || vv.length === 0) {
      replyWithVersion(kind);
      return;
    }
    let remote: ReplicaVersion;
    try {
      remote = deps.decodeVersionVector(vv);
    } catch (error) {
      logger.warn("Failed to decode CRDT version vector:", error);
      return;
    }
    const order = doc.oplogVersion().compare(remote);
    if (order === "less") replyWithVersion(kind);
    else if (order === "greater" || order === "concurrent") repair(kind, remote);
  };

  if (deps.documentNumber !== undefined) {
    const listening = deps.listen(`crdt_update_${deps.documentNumber}`, onCoreUpdate);
    listening.catch((error: unknown) => logger.error("Could not listen for the core's CRDT updates:", error));
    cleanups.push(() => void listening.then((stop) => stop(), () => undefined));
  }

  const watchLocalUpdates = (kind: DocKind) =>
    cleanups.push(
      kind === "show"
        ? watchShowUpdates(replica, sendUpdate)
        : replica.doc("session").subscribeLocalUpdates((update) => sendUpdate("session", update)),
    );

  const interval = setInterval(() => {
    for (const kind of KINDS) sendVersion(kind);
  }, VERSION_VECTOR_INTERVAL_MS);
  cleanups.push(() => clearInterval(interval));

  // An early snapshot may predate updates sent before the run listened:
  // the versions sent once it is in let the core repair any such gap.
  let tookEarly = false;
  const initialSnapshot = async (kind: DocKind): Promise<Uint8Array | undefined> => {
    const early = deps.earlySnapshot?.(kind);
    if (early) {
      try {
        const bytes = asBytes(await early);
        tookEarly = true;
        return bytes && bytes.length > 0 ? bytes : undefined;
      } catch {
        // Asked again below.
      }
    }
    return loadSnapshot(kind);
  };

  // The snapshot makes a new document that replaces the empty one; the
  // local changes are watched on whichever document the replica then holds.
  // Answers whether a snapshot came and did not load.
  const loadInitial = async (kind: DocKind): Promise<boolean> => {
    const snapshot = await initialSnapshot(kind);
    if (disposed) return false;
    let loaded = false;
    if (snapshot) {
      try {
        replica.adoptDocument(kind, docFromSnapshot(replica.crdt, kind, snapshot, logger));
        loaded = true;
      } catch (error) {
        logger.error(`Failed to load the ${kind} CRDT snapshot:`, error);
      }
    }
    watchLocalUpdates(kind);
    if (loaded) {
      const doc = replica.doc(kind);
      deleteLegacyRoots(doc, kind);
      doc.commit({ origin: `initial-load:${kind}` });
    }
    const held = heldUpdates.get(kind) ?? [];
    heldUpdates.delete(kind);
    for (const payload of held) onCoreUpdate(payload);
    return snapshot !== undefined && !loaded;
  };

  void Promise.all([replica.loadUsername(), loadInitial("show"), loadInitial("session")]).then(([, showFailed]) => {
    if (disposed) return;
    // The page saves the show it holds: one whose snapshot did not load is
    // empty, and taking edits or saving it would put that over the file.
    if (showFailed) {
      logger.error(SHOW_NOT_LOADED_LOG);
      deps.showFailure(SHOW_NOT_LOADED_MESSAGE);
      deps.setInitialized(true);
      return;
    }
    replica.enableWrites();
    replica.ensureActiveUserSettings();
    cleanups.push(replica.subscribeUser(() => replica.ensureActiveUserSettings()));
    if (tookEarly) for (const kind of KINDS) sendVersion(kind);
    deps.setInitialized(true);
  });

  return () => {
    disposed = true;
    for (const cleanup of cleanups.splice(0)) {
      try {
        cleanup();
      } catch (error) {
        logger.warn("Stopping the CRDT sync failed:", error);
      }
    }
  };
}

// Imports a snapshot of the core into the replica's document (which may
// hold changes the core lacks) until the document covers everything a
// checked document made from the snapshot holds.
function importCovering(replica: DocumentReplica, kind: DocKind, snapshot: Uint8Array, logger: ReplicaLogger): void {
  const reference = docFromSnapshot(replica.crdt, kind, snapshot, logger);
  try {
    const wanted = reference.oplogVersion();
    for (let attempt = 1; ; attempt++) {
      const doc = replica.doc(kind);
      try {
        doc.import(snapshot);
        const order = doc.oplogVersion().compare(wanted);
        if (order === "equal" || order === "greater") return;
        throw new Error(`the document's version is ${order} than the snapshot's`);
      } catch (error) {
        if (attempt >= SNAPSHOT_IMPORT_ATTEMPTS) throw error;
        logger.warn(
          `Re-importing the ${kind} CRDT snapshot failed (attempt ${attempt} of ${SNAPSHOT_IMPORT_ATTEMPTS}); importing it again:`,
          error,
        );
      }
    }
  } finally {
    reference.dispose();
  }
}

// Show updates wait until 100 ms pass without another; then the batch goes
// as one update with the version vector of that moment: the one local update,
// or everything since the version the batch started from. That version moves
// on with each batch sent and with each import while no batch waits, so a
// batch holds the page's own changes (and at most what arrived while it
// waited, which the core ignores). A batch whose timer runs when the hook
// stops is still sent; once the replicas were reset (its document is gone)
// its updates go one by one with the new document's version vector.
function watchShowUpdates(
  replica: DocumentReplica,
  send: (kind: DocKind, update: Uint8Array, vv: Uint8Array) => void,
): Unsubscribe {
  const doc = replica.doc("show");
  let waiting: Uint8Array[] = [];
  let since = doc.oplogVersion();
  let timer: ReturnType<typeof setTimeout> | undefined;
  const sendBatch = () => {
    timer = undefined;
    const batch = waiting;
    waiting = [];
    if (replica.doc("show") !== doc) {
      const vv = replica.doc("show").oplogVersion().encode();
      for (const item of batch) send("show", item, vv);
      return;
    }
    const version = doc.oplogVersion();
    const update = batch.length === 1 ? batch[0]! : doc.export({ mode: "update", from: since });
    since = version;
    send("show", update, version.encode());
  };
  const stopImports = doc.subscribe((change) => {
    if (change.by === "import" && waiting.length === 0) since = doc.oplogVersion();
  });
  const stopLocal = doc.subscribeLocalUpdates((update) => {
    waiting.push(update);
    if (timer !== undefined) clearTimeout(timer);
    timer = setTimeout(sendBatch, SHOW_BATCH_MS);
  });
  return () => {
    stopImports();
    stopLocal();
  };
}

function deleteLegacyRoots(doc: ReplicaDoc, kind: DocKind): void {
  const legacy: readonly string[] = LEGACY_ROOTS[kind];
  for (const root of doc.roots()) if (legacy.includes(root.name)) doc.deleteRoot(root.name, root.kind);
}

// Outside the application a show without categories starts with the shared library's defaults.
function seedDefaultCategories(deps: SyncDeps): void {
  const { replica } = deps;
  if (replica.readShow().cueCategories.length > 0) return;
  try {
    const defaults = replica.shared.defaultCueCategories();
    replica.writeShow((draft) => {
      draft.cueCategories = defaults.map((category) => ({
        id: category.id,
        fullName: category.fullName,
        shortHand: category.shortHand,
        color: category.color,
        settings: { ...category.settings },
        defaultCueExtensions: [...category.defaultCueExtensions],
      }));
    }, "exclude-undo:sync:defaultCueCategories");
  } catch (error) {
    deps.logger.warn("Could not add the default cue categories:", error);
  }
}

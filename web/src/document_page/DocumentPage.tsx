// The part every document page (the script and widgets windows) starts
// with: the page's replica behind the loader gate, kept in step with the
// core, and the window's geometry reported to the core and kept in the show.
import createCommonModule from "@wasm/orvelle_common_wasm.mjs";
import createCrdtModule from "@wasm/orvelle_crdt_wasm.mjs";
import { useCallback, useMemo, useState, type ReactNode } from "react";

import type { DocumentWindowState, DocumentWindowType } from "../bridge/payloads";
import { DocumentWindowStateTracker } from "../chrome";
import { createShowActions } from "../replica/actions/show_actions";
import { useReplica } from "./hooks";
import { loadPageReplica } from "../replica/page_replica";
import { SharedLibraryGate } from "./SharedLibraryGate";
import { markStart } from "./start_marks";
import { CrdtSyncController } from "./use_crdt_sync";

// Loads the page's WebAssembly modules and makes its replica (once); the
// script page asks for it as it starts, before anything is drawn.
export const loadReplica = () =>
  loadPageReplica({ common: createCommonModule, crdt: createCrdtModule }).then((replica) => {
    markStart("script-page:modules-loaded");
    return replica;
  });

export interface DocumentPageProps {
  windowType: DocumentWindowType;
  // The page's content; `initialized` turns true once the core's documents are in.
  children: (initialized: boolean) => ReactNode;
  // What the page lets finish before it builds its replica (a stable function).
  startAfter?: () => Promise<unknown>;
}

export function DocumentPage({ windowType, startAfter, children }: DocumentPageProps) {
  const load = useMemo(() => (startAfter ? () => Promise.all([loadReplica(), startAfter()]) : loadReplica), [startAfter]);
  return (
    <SharedLibraryGate load={load}>
      <SyncedDocument windowType={windowType}>{children}</SyncedDocument>
    </SharedLibraryGate>
  );
}

function SyncedDocument({ windowType, children }: DocumentPageProps) {
  const replica = useReplica();
  const [initialized, setInitialized] = useState(false);
  const setCrdtInitialized = useCallback((ready: boolean) => {
    if (ready) markStart("script-page:replica-ready");
    setInitialized(ready);
  }, []);
  const actions = useMemo(() => createShowActions(replica), [replica]);
  // Before the show is in, the replica would refuse the write; the core still hears.
  const recordInReplica = useCallback(
    (kind: DocumentWindowType, state: DocumentWindowState) => {
      if (replica.writesEnabled) actions.setDocumentWindowState(kind, state);
    },
    [replica, actions],
  );
  return (
    <>
      <CrdtSyncController setCrdtInitialized={setCrdtInitialized} />
      <DocumentWindowStateTracker windowType={windowType} recordInReplica={recordInReplica} />
      {children(initialized)}
    </>
  );
}

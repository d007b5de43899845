// The document page of a show's script window: loads the script PDF, waits
// for the page's replica, then lays out the app bar, the main view (script
// or table), the widget layer, the add-cue column, the go-to-cue and Find
// boxes, the full-screen modal slot and the pop-up messages.
import { useEffect, useMemo, useState } from "react";

import { createSessionActions } from "../../replica/session_actions";
import { selectCurrentWindow } from "../../replica/selectors";
import { EditMode, useEditModeGestures } from "../edit_mode/EditMode";
import { useReplica, useShow, useShowActions, useViewMode } from "../hooks";
import { PageServicesContext, createPageServices, usePageServices, useStoreSlice } from "../page_services";
import { FindBox } from "../script_view/FindBox";
import { GoToCueBox } from "../script_view/GoToCueBox";
import { ScriptView } from "../script_view/ScriptView";
import type { ScriptSource } from "../viewer/script_source";
import { useWarningChecks } from "../warnings/use_warnings";
import { AppBar } from "./app_bar/AppBar";
import { useFirstPaintLimit } from "./first_paint";
import { FullscreenModalSlot } from "./FullscreenModalSlot";
import { MessagePopups } from "./MessagePopups";
import { createPageActions } from "./page_actions";
import { SlotsContext, type DocumentPageSlots, type ModeBehaviour } from "../slots";
import { useDocumentPdf } from "./use_document_pdf";
import { oscBehaviours, useOscBehaviours } from "./use_osc_behaviours";
import { scriptWindowEvents } from "./page_event_relay";
import { usePageEvents } from "./use_page_events";
import { usePageKeys } from "./use_page_keys";

import "./document_shell.css";

export interface DocumentShellProps {
  initialized: boolean;
  slots?: DocumentPageSlots;
}

const NO_MODE: ModeBehaviour = {};
const scriptBytes = (bytes: Uint8Array | undefined) => bytes;

function LoadingDocument() {
  return (
    <div className="loading-document" role="status">
      <span className="loading-spinner" aria-hidden="true" />
      <span>Loading document</span>
    </div>
  );
}

function DocumentContent({ script, slots }: { script: ScriptSource | undefined; slots: DocumentPageSlots }) {
  const replica = useReplica();
  const services = usePageServices();
  const show = useShowActions();
  const actions = useMemo(
    () => createPageActions({ replica, services, show, session: createSessionActions(replica) }),
    [replica, services, show],
  );
  const gestures = useEditModeGestures(actions);
  const performance = slots.usePerformanceMode?.(actions) ?? NO_MODE;
  const mode = useViewMode();
  const currentWindow = useShow(selectCurrentWindow);
  const tableShown = currentWindow === "table" && slots.tableView !== undefined;
  const TableView = slots.tableView;
  const WidgetLayer = slots.widgetLayer;

  usePageEvents(actions, { addCueFromMenu: gestures.addCueFromMenu, externalCommand: performance.externalCommand });
  useOscBehaviours(
    useMemo(
      () => oscBehaviours(actions, { ...gestures.oscBehaviours, ...performance.oscBehaviours }),
      [actions, gestures.oscBehaviours, performance.oscBehaviours],
    ),
  );
  usePageKeys(actions, mode === "editMode" ? gestures : performance);
  useWarningChecks();
  useFirstPaintLimit(script === undefined);

  return (
    <>
      <AppBar actions={actions} slots={slots} deleteSelectedCues={gestures.deleteSelectedCues} />
      <div className="document-body">
        <div className="document-main-view">
          <EditMode gestures={gestures} otherModes={performance.cueInteraction}>
            <ScriptView script={script} hidden={tableShown} {...gestures.scriptView} />
          </EditMode>
          {tableShown && TableView ? <TableView actions={actions} /> : null}
          {WidgetLayer ? <WidgetLayer shown={mode !== "editMode"} arranging={mode === "customizeViewMode"} /> : null}
        </div>
        {mode === "editMode" ? gestures.addCueColumn : null}
        <GoToCueBox actions={actions} />
        <FindBox actions={actions} />
      </div>
      <FullscreenModalSlot modals={slots.modals} />
    </>
  );
}

export function DocumentShell({ initialized, slots = {} }: DocumentShellProps) {
  const [services] = useState(() => createPageServices({ pageEvents: scriptWindowEvents() }));
  // The page's entry listens from its first line; a shell started otherwise listens from here.
  useEffect(() => services.pageEvents.listen(), [services]);
  const pdf = useDocumentPdf(services.documentName);
  const replaced = useStoreSlice(services.replacedScript, scriptBytes);
  const ready = initialized && pdf.status !== "loading";
  // A script the page put in place is its own; the document's stays with the core.
  const script = useMemo<ScriptSource | undefined>(
    () => (replaced ? { kind: "page", bytes: replaced } : pdf.status === "ready" ? pdf.script : undefined),
    [replaced, pdf],
  );
  return (
    <PageServicesContext.Provider value={services}>
      <SlotsContext.Provider value={slots}>
        <main className="script-page document-page" data-crdt-initialized={initialized}>
          {ready ? <DocumentContent script={script} slots={slots} /> : <LoadingDocument />}
          <MessagePopups />
        </main>
      </SlotsContext.Provider>
    </PageServicesContext.Provider>
  );
}

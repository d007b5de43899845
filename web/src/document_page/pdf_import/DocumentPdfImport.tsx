// The document page's "Import PDF" dialog, shown in the page's full-screen
// modal slot: it replaces the open show's script, carrying the cues over to
// the new text when asked. It opens for the request the slot was opened
// with, marks the slot busy while it works, asks whether to cancel when
// another dialog is asked for meanwhile, and frees the slot when it closes.
import { useEffect, useMemo, useRef } from "react";

import { PdfImportDialog, usePdfImport, type PdfImportController } from "../../pdf_import";
import { useReplica, useSessionActions, useShowActions } from "../hooks";
import { usePageServices, useViewContext, useWindowRule, useWindowState } from "../page_services";
import type { ModalProps } from "../slots";
import {
  clearPendingFullscreenModal,
  forceCloseFullscreenModal,
  setFullscreenModalBusy,
  takePdfImportRequest,
} from "../window_state/window_state";
import { documentImportTarget } from "./script_host";

export function DocumentPdfImport({ close }: ModalProps) {
  const replica = useReplica();
  const services = usePageServices();
  const show = useShowActions();
  const session = useSessionActions();
  const viewerReady = useViewContext() !== undefined;
  const target = useMemo(
    () => documentImportTarget({ replica, services, show, session }, viewerReady),
    [replica, services, show, session, viewerReady],
  );
  const controller = useSlotRules(usePdfImport({ newDocument: false, target }), close);
  useOpeningRequests(controller);
  return (
    <div className="pdf-import-frame">
      <PdfImportDialog controller={controller} newDocument={false} target={target} />
    </div>
  );
}

// Opens the dialog when the slot shows it, and again for each request the
// slot is given while it is shown (which restarts it, unless it is working).
function useOpeningRequests({ openFor }: PdfImportController) {
  const rule = useWindowRule();
  const request = useWindowState((state) => state.pdfImportRequest);
  const opened = useRef(false);
  useEffect(() => {
    if (opened.current && request === null) return;
    opened.current = true;
    openFor(request);
    if (request !== null) rule(takePdfImportRequest);
  }, [request, openFor, rule]);
}

function useSlotRules(controller: PdfImportController, close: () => void): PdfImportController {
  const rule = useWindowRule();
  const pending = useWindowState((state) => state.pendingFullscreenModal);
  const { open, step, confirmCancelOpen } = controller.state;
  const working = step === "working";

  useEffect(() => {
    if (!working) return undefined;
    rule(setFullscreenModalBusy, true);
    return () => rule(setFullscreenModalBusy, false);
  }, [working, rule]);
  // The dialog closed itself (Cancel, Done, a finished import): the slot closes too.
  const wasOpen = useWasTrue(open);
  useEffect(() => {
    if (wasOpen && !open) close();
  }, [wasOpen, open, close]);
  // The slot closes on Escape only when idle; while working Escape asks first.
  // Heard before the slot keeps the key from the page, wherever the focus is.
  const { requestClose } = controller;
  useEffect(() => {
    if (!working) return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      requestClose();
    };
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [working, requestClose]);
  // Another dialog asked for while the import works: ask whether to cancel it.
  useEffect(() => {
    if (working && pending !== null && !confirmCancelOpen) requestClose();
  }, [working, pending, confirmCancelOpen, requestClose]);

  return useMemo(
    () => ({
      ...controller,
      keepImporting: () => {
        controller.keepImporting();
        rule(clearPendingFullscreenModal);
      },
      cancelImport: () => {
        controller.cancelImport();
        rule(forceCloseFullscreenModal);
      },
    }),
    [controller, rule],
  );
}

function useWasTrue(value: boolean): boolean {
  const seen = useRef(false);
  if (value) seen.current = true;
  return seen.current;
}

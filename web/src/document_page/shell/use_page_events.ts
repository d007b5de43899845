// The events the core (and the page itself, and the widgets window) send to
// the script window, each turned into a page action. Every listener is for
// the page's own window only; the shell listens from its start (see
// page_event_relay.ts), and these handlers answer once the page shows.
import { useEffect } from "react";

import { takeExportTarget } from "../exports/export_targets";
import { usePageServices, type PageServices } from "../page_services";
import { documentFileName } from "./document_name";
import type { PageActions } from "../slots";
import type { PageEvent, PageEventHandlers } from "./page_event_relay";

export const DELETED_FILE_KEY = "deletedFile";

export interface PageEventExtras {
  // Menu "AddCue" (a category id): the edit mode's add-cue gesture.
  addCueFromMenu?: (categoryId: string) => void;
  // Widgets-window key presses and other performance-mode commands.
  externalCommand?: (payload: { command: string; [key: string]: unknown }) => boolean;
}

type MenuEventHandlers = Required<Pick<PageEventHandlers, Exclude<PageEvent, "osc_ui_behavior">>>;

function pageEventHandlers(actions: PageActions, services: PageServices, extras: PageEventExtras): MenuEventHandlers {
  const { messages, documentName } = services;
  return {
    SaveShowFile: () => void actions.save("save_showfile_command"),
    SaveAsShowFile: () => void actions.save("save_as_showfile_command"),
    SaveSuccess: (payload) => {
      // An exported table is not the show: the document keeps its name.
      if (!takeExportTarget(payload.filePath)) documentName.update(() => documentFileName(payload.fileName));
      messages.success(`Saved file to ${payload.filePath}`);
      messages.dismissKey(DELETED_FILE_KEY);
    },
    SaveFailure: (text) => messages.error(`Error saving file! ${text}`),
    OpenedFile: () => messages.info("Opened File"),
    OpenFailure: (text) => messages.error(`Error opening file! ${text}`),
    DeletedFile: (path) =>
      messages.error(
        `Saved file at ${path} has been removed or deleted. Please re-save if you would like to keep this file`,
        { lasting: true, key: DELETED_FILE_KEY },
      ),
    Message: (text) => messages.info(String(text)),
    SuccessMessage: (text) => messages.success(String(text)),

    OpenAboutShowFile: () => actions.toggleModal("aboutShowFile"),
    OpenPreferences: () => actions.toggleModal("settings"),
    MergeShowFile: () => actions.openModal("merge"),
    OpenPdfImport: (payload) => actions.openModal("pdfImport", { pdfImportRequest: payload?.path ? { path: payload.path } : {} }),
    ExportPdf: () => actions.openModal("printSettings"),
    ExportTable: () => actions.openModal("exportTable"),
    OpenRenumberCues: () => actions.openRenumberCues(),
    OpenRenumberCuesInCategory: (id) => actions.openRenumberCuesInCategory(String(id)),

    EditPerformanceLayout: () => actions.setViewMode("customizeViewMode"),
    ToggleEditPerformanceMode: () => actions.toggleEditPerformanceMode(),
    GotoCue: () => actions.toggleGoToCue(),
    OpenFind: () => actions.openFind(),
    SelectAll: () => {
      // A focused text field selects its own text instead.
      const focused = document.activeElement;
      if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) focused.select();
      else actions.selectAll();
    },
    ClearCueSelection: () => actions.clearSelection(),
    Undo: () => void actions.undo(),
    Redo: () => void actions.redo(),
    ZoomIn: () => actions.zoomIn(),
    ZoomOut: () => actions.zoomOut(),
    AddCue: (categoryId) => extras.addCueFromMenu?.(String(categoryId)),
    ExternalPdfCommand: (payload) => {
      if (extras.externalCommand?.(payload)) return;
      if (payload.command === "nextPage") actions.nextPage();
      else if (payload.command === "previousPage") actions.previousPage();
      else if (payload.command === "goToCue" && typeof payload.cueId === "string") actions.goToCue(payload.cueId, { select: true });
    },
  };
}

// Puts the page's handlers of its window's events in place while it shows.
export function usePageEvents(actions: PageActions, extras: PageEventExtras = {}): void {
  const services = usePageServices();
  const handlers = pageEventHandlers(actions, services, extras);
  // The latest handlers answer (they close over the page's latest actions).
  useEffect(() => services.pageEvents.attach(handlers));
}

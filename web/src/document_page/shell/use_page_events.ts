// The events the core (and the page itself, and the widgets window) send to
// the script window, each turned into a page action. Every listener is for
// the page's own window only.
import { currentWindowLabel } from "../../bridge/shell_info";
import type { ReceivedEvent } from "../../bridge/events/bus";
import type { EventName, PayloadOf } from "../../bridge/events/catalogue";
import { useAppEvent } from "../../chrome";
import { appLogger } from "../../shell/app_logger";
import { takeExportTarget } from "../exports/export_targets";
import { usePageServices } from "../page_services";
import { documentFileName } from "./document_name";
import type { PageActions } from "./page_actions";

export const DELETED_FILE_KEY = "deletedFile";

type Handler<E extends EventName> = (payload: PayloadOf<E>) => void;

function useOwnWindowEvent<E extends EventName>(event: E, handler: Handler<E>): void {
  useAppEvent(
    event,
    (received: ReceivedEvent<PayloadOf<E>>) => {
      try {
        handler(received.payload);
      } catch (error) {
        appLogger.error(`Handling ${event} failed:`, error);
      }
    },
    { target: currentWindowLabel() },
  );
}

export interface PageEventExtras {
  // Menu "AddCue" (a category id): the edit mode's add-cue gesture.
  addCueFromMenu?: (categoryId: string) => void;
  // Widgets-window key presses and other performance-mode commands.
  externalCommand?: (payload: { command: string; [key: string]: unknown }) => boolean;
}

export function usePageEvents(actions: PageActions, extras: PageEventExtras = {}): void {
  const { messages, documentName } = usePageServices();

  useOwnWindowEvent("SaveShowFile", () => void actions.save("save_showfile_command"));
  useOwnWindowEvent("SaveAsShowFile", () => void actions.save("save_as_showfile_command"));
  useOwnWindowEvent("SaveSuccess", (payload) => {
    // An exported table is not the show: the document keeps its name.
    if (!takeExportTarget(payload.filePath)) documentName.update(() => documentFileName(payload.fileName));
    messages.success(`Saved file to ${payload.filePath}`);
    messages.dismissKey(DELETED_FILE_KEY);
  });
  useOwnWindowEvent("SaveFailure", (text) => messages.error(`Error saving file! ${text}`));
  useOwnWindowEvent("OpenedFile", () => messages.info("Opened File"));
  useOwnWindowEvent("OpenFailure", (text) => messages.error(`Error opening file! ${text}`));
  useOwnWindowEvent("DeletedFile", (path) =>
    messages.error(
      `Saved file at ${path} has been removed or deleted. Please re-save if you would like to keep this file`,
      { lasting: true, key: DELETED_FILE_KEY },
    ),
  );
  useOwnWindowEvent("Message", (text) => messages.info(String(text)));
  useOwnWindowEvent("SuccessMessage", (text) => messages.success(String(text)));

  useOwnWindowEvent("OpenAboutShowFile", () => actions.toggleModal("aboutShowFile"));
  useOwnWindowEvent("OpenPreferences", () => actions.toggleModal("settings"));
  useOwnWindowEvent("MergeShowFile", () => actions.openModal("merge"));
  useOwnWindowEvent("OpenPdfImport", (payload) => actions.openModal("pdfImport", { pdfImportRequest: payload?.path ? { path: payload.path } : {} }));
  useOwnWindowEvent("ExportPdf", () => actions.openModal("printSettings"));
  useOwnWindowEvent("ExportTable", () => actions.openModal("exportTable"));
  useOwnWindowEvent("OpenRenumberCues", () => actions.openRenumberCues());
  useOwnWindowEvent("OpenRenumberCuesInCategory", (id) => actions.openRenumberCuesInCategory(String(id)));

  useOwnWindowEvent("EditPerformanceLayout", () => actions.setViewMode("customizeViewMode"));
  useOwnWindowEvent("ToggleEditPerformanceMode", () => actions.toggleEditPerformanceMode());
  useOwnWindowEvent("GotoCue", () => actions.toggleGoToCue());
  useOwnWindowEvent("OpenFind", () => actions.openFind());
  useOwnWindowEvent("SelectAll", () => {
    // A focused text field selects its own text instead.
    const focused = document.activeElement;
    if (focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement) focused.select();
    else actions.selectAll();
  });
  useOwnWindowEvent("ClearCueSelection", () => actions.clearSelection());
  useOwnWindowEvent("Undo", () => void actions.undo());
  useOwnWindowEvent("Redo", () => void actions.redo());
  useOwnWindowEvent("ZoomIn", () => actions.zoomIn());
  useOwnWindowEvent("ZoomOut", () => actions.zoomOut());
  useOwnWindowEvent("AddCue", (categoryId) => extras.addCueFromMenu?.(String(categoryId)));
  useOwnWindowEvent("ExternalPdfCommand", (payload) => {
    if (extras.externalCommand?.(payload)) return;
    if (payload.command === "nextPage") actions.nextPage();
    else if (payload.command === "previousPage") actions.previousPage();
    else if (payload.command === "goToCue" && typeof payload.cueId === "string") actions.goToCue(payload.cueId, { select: true });
  });
}

import { appInvoke } from "../../bridge/app_invoke";
import { isAppShell } from "../../bridge/shell_info";
import { loadReplica } from "../../document_page/DocumentPage";
import { scriptWindowEvents } from "../../document_page/shell/page_event_relay";
import { requestDocumentPdf } from "../../document_page/shell/use_document_pdf";
import { markStart } from "../../document_page/start_marks";
import { openViewerEarly } from "../../document_page/viewer/early_viewer";
import { requestEarlySnapshots } from "../../replica/sync/early_snapshots";
import { startPage } from "../../shell/start_page";
import { ScriptPage } from "./ScriptPage";

markStart("script-page:start");
// The script's bytes, the PDF worker, the documents' snapshots and the
// replica's modules load while the page starts (a failed load is reported
// where the page waits for it); the viewer opens the script as soon as it
// is known, beside the replica, for the script view to adopt. The window's
// events are listened to (for the page's whole life) once the script's first
// ranges are asked for, while the PDF worker opens it.
const listenToWindowEvents = () => void scriptWindowEvents().listen();
void requestDocumentPdf().then(({ script }) => {
  if (script) openViewerEarly(script);
  listenToWindowEvents();
}, listenToWindowEvents);
if (isAppShell()) requestEarlySnapshots((command, args) => appInvoke(command, args ?? {}));
void loadReplica().catch(() => undefined);
startPage(<ScriptPage />);

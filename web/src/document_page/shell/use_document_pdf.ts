// The script PDF of the page's document: its length and name asked of the
// core once at page start ("get_document_pdf_info"; the viewer then reads
// the bytes in ranges), or, outside the application, the sample script
// served with the pages.
import { useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { isAppShell } from "../../bridge/shell_info";
import { appLogger } from "../../bridge/log/app_logger";
import { markStart } from "../start_marks";
import { pdfWorker } from "../viewer/pdfjs";
import { CoreScript, type ScriptSource } from "../viewer/script_source";
import type { Store } from "../window_state/store";
import { documentFileName } from "./document_name";
import sampleScriptUrl from "./sample_script.pdf?url";

export type DocumentPdf = { status: "loading" } | { status: "ready"; script: ScriptSource } | { status: "none" };

interface DocumentPdfInfo {
  byteLength: unknown;
  fileName: unknown;
}

// A document without a PDF (or an answer of another shape) has no script.
export function scriptOfInfo(info: DocumentPdfInfo | null): CoreScript | undefined {
  const length = info?.byteLength;
  return typeof length === "number" && Number.isSafeInteger(length) && length > 0 ? new CoreScript(length) : undefined;
}

async function loadFromCore(): Promise<PdfAnswer> {
  const info = await appInvoke<DocumentPdfInfo | null>("get_document_pdf_info");
  const script = scriptOfInfo(info);
  script?.preload();
  return { script, fileName: typeof info?.fileName === "string" ? info.fileName : undefined };
}

async function loadSample(): Promise<PdfAnswer> {
  const response = await fetch(sampleScriptUrl);
  return { script: { kind: "page", bytes: new Uint8Array(await response.arrayBuffer()) } };
}

interface PdfAnswer {
  script: ScriptSource | undefined;
  fileName?: string;
}

let request: Promise<PdfAnswer> | undefined;

// Asks for the script PDF (once per page) and starts the PDF worker; the page
// calls it as early as it can, so that both load while the rest of it starts.
export function requestDocumentPdf(): Promise<PdfAnswer> {
  pdfWorker();
  request ??= (isAppShell() ? loadFromCore() : loadSample()).then((answer) => {
    markStart("script-page:pdf-received");
    return answer;
  });
  return request;
}

// Settles once the document's script has opened (or failed to, or has none),
// or after `limitMs` at the latest.
export function documentPdfOpened(limitMs: number): Promise<void> {
  const opened = requestDocumentPdf().then(
    ({ script }) => (script?.kind === "core" ? script.opened : undefined),
    () => undefined,
  );
  return Promise.race([opened, new Promise<void>((done) => setTimeout(done, limitMs))]);
}

export function useDocumentPdf(documentName: Store<string>): DocumentPdf {
  const [state, setState] = useState<DocumentPdf>({ status: "loading" });
  useEffect(() => {
    let live = true;
    requestDocumentPdf().then(
      ({ script, fileName }) => {
        if (fileName !== undefined) documentName.update(() => documentFileName(fileName));
        if (live) setState(script ? { status: "ready", script } : { status: "none" });
      },
      (error: unknown) => {
        appLogger.error("Could not load the script PDF:", error);
        if (live) setState({ status: "none" });
      },
    );
    return () => {
      live = false;
    };
  }, [documentName]);
  return state;
}

// The script PDF of the page's document: asked of the core once at page
// start ("get_document_pdf"), or, outside the application, the sample
// script served with the pages.
import { useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { isAppShell } from "../../bridge/shell_info";
import { appLogger } from "../../shell/app_logger";
import { pdfWorker } from "../viewer/pdfjs";
import type { Store } from "../window_state/store";
import { documentFileName } from "./document_name";
import sampleScriptUrl from "./sample_script.pdf?url";

export type DocumentPdf = { status: "loading" } | { status: "ready"; bytes: Uint8Array } | { status: "none" };

interface DocumentPdfAnswer {
  pdfData: unknown;
  fileName: unknown;
}

// Bytes arrive as bytes (the mixed form) or, from plain JSON callers, as numbers.
export function pdfBytesOf(value: unknown): Uint8Array | undefined {
  if (value instanceof Uint8Array) return value;
  if (Array.isArray(value) && value.every((n) => Number.isInteger(n) && n >= 0 && n <= 255)) return Uint8Array.from(value);
  return undefined;
}

async function loadFromCore(): Promise<PdfAnswer> {
  const answer = await appInvoke<DocumentPdfAnswer | null>("get_document_pdf");
  if (!answer) return { bytes: undefined };
  return { bytes: pdfBytesOf(answer.pdfData), fileName: typeof answer.fileName === "string" ? answer.fileName : undefined };
}

async function loadSample(): Promise<Uint8Array> {
  const response = await fetch(sampleScriptUrl);
  return new Uint8Array(await response.arrayBuffer());
}

interface PdfAnswer {
  bytes: Uint8Array | undefined;
  fileName?: string;
}

let request: Promise<PdfAnswer> | undefined;

// Asks for the script PDF (once per page) and starts the PDF worker; the page
// calls it as early as it can, so that both load while the rest of it starts.
export function requestDocumentPdf(): Promise<PdfAnswer> {
  pdfWorker();
  request ??= (isAppShell() ? loadFromCore() : loadSample().then((bytes) => ({ bytes }))).then((answer) => {
    performance.mark("script-page:pdf-received");
    return answer;
  });
  return request;
}

export function useDocumentPdf(documentName: Store<string>): DocumentPdf {
  const [state, setState] = useState<DocumentPdf>({ status: "loading" });
  useEffect(() => {
    let live = true;
    requestDocumentPdf().then(
      ({ bytes, fileName }) => {
        if (fileName !== undefined) documentName.update(() => documentFileName(fileName));
        if (live) setState(bytes ? { status: "ready", bytes } : { status: "none" });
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

// The export's preview: the pages the export makes of one source page (or
// the title page), composed the same way as the export and drawn by pdf.js.
import type { PDFDocument } from "pdf-lib";
import { useEffect, useRef, useState } from "react";

import { appLogger } from "../../bridge/log/app_logger";
import type { PdfExportSettings } from "../../replica/types";
import { pdfjsLib, pdfWorker, type PDFDocumentProxy } from "../viewer/pdfjs";
import { composeAnnotatedPdf, type ComposeInput } from "./pdf_export/compose_pdf";

type PreviewIndex = number | "title";

interface PreviewProps {
  source: Uint8Array | null;
  parsed: PDFDocument | null;
  font: Uint8Array | null;
  input: () => Omit<ComposeInput, "source" | "font">;
  settings: PdfExportSettings;
  titlePage: boolean;
}

// pdf.js takes its copy of the bytes: the caller's stay intact. Destroying
// the task frees the document (the page's shared worker stays).
function openPdf(data: Uint8Array) {
  return pdfjsLib.getDocument({ data: data.slice(), worker: pdfWorker() });
}

function PreviewCanvases({ bytes }: { bytes: Uint8Array }) {
  const holder = useRef<HTMLDivElement>(null);
  useEffect(() => {
    let live = true;
    const task = openPdf(bytes);
    const draw = async () => {
      const pdf: PDFDocumentProxy = await task.promise;
      const element = holder.current;
      if (!element || !live) return;
      const pages = await Promise.all(Array.from({ length: pdf.numPages }, (_, i) => pdf.getPage(i + 1)));
      const widest = pages.reduce((sum, page) => sum + page.getViewport({ scale: 1 }).width, 0);
      const tallest = Math.max(...pages.map((page) => page.getViewport({ scale: 1 }).height));
      const scale = Math.min((element.clientWidth - 10 * pages.length) / widest, (element.clientHeight - 10) / tallest);
      const canvases: HTMLCanvasElement[] = [];
      for (const page of pages) {
        const viewport = page.getViewport({ scale: Math.max(0.1, scale) * window.devicePixelRatio });
        const canvas = document.createElement("canvas");
        canvas.width = Math.ceil(viewport.width);
        canvas.height = Math.ceil(viewport.height);
        canvas.style.width = `${viewport.width / window.devicePixelRatio}px`;
        canvas.style.height = `${viewport.height / window.devicePixelRatio}px`;
        canvas.className = "export-preview-page";
        await page.render({ canvas, viewport }).promise;
        canvases.push(canvas);
      }
      if (live) element.replaceChildren(...canvases);
    };
    draw().catch((error: unknown) => appLogger.warn("The export preview could not be drawn", error));
    return () => {
      live = false;
      void task.destroy();
    };
  }, [bytes]);
  return <div ref={holder} className="export-preview-pages" data-testid="export-preview-pages" />;
}

export function PdfExportPreview({ source, parsed, font, input, settings, titlePage }: PreviewProps) {
  const pageCount = parsed?.getPageCount() ?? 0;
  const [index, setIndex] = useState<PreviewIndex>(titlePage ? "title" : 1);
  const [typed, setTyped] = useState("");
  const [bytes, setBytes] = useState<Uint8Array | null>(null);

  // The title page comes and goes with the options; the preview stays in range.
  useEffect(() => {
    if (index === "title" && !titlePage) setIndex(1);
  }, [index, titlePage]);

  useEffect(() => setTyped(index === "title" ? "" : String(index)), [index]);

  useEffect(() => {
    if (!source || !parsed || !font || pageCount === 0) return undefined;
    let live = true;
    composeAnnotatedPdf({ ...input(), source, parsed, font, only: index })
      .then((composed) => live && setBytes(composed))
      .catch((error: unknown) => appLogger.warn("The export preview could not be composed", error));
    return () => {
      live = false;
    };
    // The options and the page decide what is shown.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [source, parsed, font, pageCount, index, settings.printWithCues, settings.includeOnlyVisibleCues, settings.generateTitlePage]);

  const first: PreviewIndex = titlePage ? "title" : 1;
  const previous = () => setIndex((at) => (at === "title" ? at : at === 1 ? first : at - 1));
  const next = () => setIndex((at) => (at === "title" ? 1 : Math.min(pageCount, at + 1)));
  const jump = (text: string) => {
    setTyped(text);
    const number = Number(text);
    if (/^\d+$/.test(text) && number >= 1 && number <= pageCount) setIndex(number);
  };

  return (
    <div className="export-preview">
      <div className="export-preview-bar">
        <span className="export-caption">PDF Preview</span>
        <button type="button" className="modal-button modal-button-small" aria-label="Previous page" onClick={previous} disabled={index === first}>
          ‹
        </button>
        <button type="button" className="modal-button modal-button-small" aria-label="Next page" onClick={next} disabled={index === pageCount}>
          ›
        </button>
        {index === "title" ? (
          <span>Title Page</span>
        ) : (
          <label className="export-field">
            <span>Page</span>
            <input
              type="text"
              inputMode="numeric"
              aria-label="Page number"
              value={typed}
              onChange={(event) => jump(event.target.value)}
              onBlur={() => setTyped(String(index))}
              style={{ width: 56 }}
            />
            <span>{`of ${pageCount}`}</span>
          </label>
        )}
      </div>
      {source && bytes ? (
        <PreviewCanvases bytes={bytes} />
      ) : (
        <div className="export-preview-loading">
          <span className="export-spinner" aria-hidden="true" />
          <span>Loading PDF…</span>
        </div>
      )}
    </div>
  );
}

// The import dialog in a page of its own making (the welcome page): over a
// backdrop, closed by Escape or a click beside it, which while an import
// works asks first.
import { useEffect, useRef } from "react";

import { PdfImportDialog } from "./PdfImportDialog";
import type { PdfImportController } from "./use_pdf_import";

export function PdfImportModal({ controller }: { controller: PdfImportController }) {
  const { state, requestClose } = controller;
  const frame = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!state.open) return undefined;
    frame.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        requestClose();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [state.open, requestClose]);

  if (!state.open) return null;
  return (
    <div className="pdf-import-modal" role="dialog" aria-modal="true" aria-label="PDF import" data-modal="pdfImport">
      <div className="pdf-import-backdrop" onClick={requestClose} />
      <div className="pdf-import-frame" ref={frame} tabIndex={-1}>
        <PdfImportDialog controller={controller} newDocument />
      </div>
    </div>
  );
}

// Where the welcome page hosts the PDF import dialog in its new-document
// mode. "New File from PDF" sends "OpenPdfImport" to this window, and a PDF
// the desktop asked Orvelle to open arrives the same way with its path; the
// dialog takes that path with "take_pending_pdf_import_command".
import { PdfImportModal, usePdfImport } from "../../pdf_import";

export function PdfImportHost() {
  return <PdfImportModal controller={usePdfImport({ newDocument: true })} />;
}

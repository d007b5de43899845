// The PDF import dialog, shared by the welcome page (new shows) and the
// document page (replacing a show's script).
export { PdfImportDialog } from "./PdfImportDialog";
export { PdfImportModal } from "./PdfImportModal";
export {
  usePdfImport,
  type DocumentImportTarget,
  type MigrationReport,
  type PdfImportController,
  type ReplaceScriptInput,
} from "./use_pdf_import";

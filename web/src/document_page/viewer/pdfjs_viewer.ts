// The viewer components, after the library they read from the global scope.
import "./pdfjs";

export { EventBus, GenericL10n, PDFFindController, PDFLinkService, PDFViewer, RenderingStates } from "pdfjs-dist/web/pdf_viewer.mjs";

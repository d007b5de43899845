import { requestDocumentPdf } from "../../document_page/shell/use_document_pdf";
import { startPage } from "../../shell/start_page";
import { ScriptPage } from "./ScriptPage";

// The script's bytes and the PDF worker load while the page starts.
void requestDocumentPdf().catch(() => undefined);
startPage(<ScriptPage />);

// The script window of an open show: the document page, once the page's
// replica holds the core's documents. Other views fill the page's slots.
import { SeamlessTitleBar, useWindowTitle } from "../../chrome";
import { DocumentPage } from "../../document_page/DocumentPage";
import { DocumentShell } from "../../document_page/shell/DocumentShell";
import type { DocumentPageSlots } from "../../document_page/shell/slots";

const scriptPageSlots: DocumentPageSlots = {};

export function ScriptPage() {
  const title = useWindowTitle("Orvelle");
  return (
    <>
      <SeamlessTitleBar title={title} height={28} backgroundColor="var(--additional-layers-layer1)" />
      <DocumentPage windowType="Pdf">
        {(initialized) => <DocumentShell initialized={initialized} slots={scriptPageSlots} />}
      </DocumentPage>
    </>
  );
}

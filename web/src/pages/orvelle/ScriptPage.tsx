// The script window of an open show. Its script views render only once the
// page's replica holds the core's documents.
import { SeamlessTitleBar, useWindowTitle } from "../../chrome";
import { DocumentPage } from "../../document_page/DocumentPage";

export function ScriptPage() {
  const title = useWindowTitle("Orvelle");
  return (
    <>
      <SeamlessTitleBar title={title} height={28} backgroundColor="var(--additional-layers-layer1)" />
      <DocumentPage windowType="Pdf">
        {(initialized) => <main className="script-page" data-crdt-initialized={initialized} />}
      </DocumentPage>
    </>
  );
}

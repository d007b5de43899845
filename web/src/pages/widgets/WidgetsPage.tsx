// The widgets window of an open show. Until the page's replica holds the
// core's documents it shows a placeholder.
import { SeamlessTitleBar, useWindowTitle } from "../../chrome";
import { DocumentPage } from "../../document_page/DocumentPage";

export function WidgetsPage() {
  const title = useWindowTitle("Widgets");
  return (
    <>
      <SeamlessTitleBar title={title} />
      <DocumentPage windowType="Widgets">
        {(initialized) => (
          <main className="widgets-page" data-crdt-initialized={initialized}>
            {!initialized && <div className="widgets-loading" aria-busy="true" />}
          </main>
        )}
      </DocumentPage>
    </>
  );
}

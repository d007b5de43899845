// The widgets window of an open show: the bare title bar until the page's
// replica holds the core's documents, then the widgets view with its own.
import { useLayoutEffect, useState } from "react";

import { SeamlessTitleBar, useWindowTitle } from "../../chrome";
import { DocumentPage } from "../../document_page/DocumentPage";
import { WIDGETS_TITLE_BAR_HEIGHT, WidgetsWindow } from "../../document_page/widgets/WidgetsWindow";

function Shown({ onShown, children }: { onShown: (shown: boolean) => void; children: React.ReactNode }) {
  useLayoutEffect(() => {
    onShown(true);
    return () => onShown(false);
  }, [onShown]);
  return <>{children}</>;
}

export function WidgetsPage() {
  const title = useWindowTitle("Widgets");
  const [viewShown, setViewShown] = useState(false);
  return (
    <>
      {viewShown ? null : <SeamlessTitleBar title={title} height={WIDGETS_TITLE_BAR_HEIGHT} backgroundColor="var(--additional-layers-layer1)" />}
      <DocumentPage windowType="Widgets">
        {(initialized) => (
          <main className="widgets-page document-page" data-crdt-initialized={initialized}>
            {initialized ? (
              <Shown onShown={setViewShown}>
                <WidgetsWindow title={title} />
              </Shown>
            ) : (
              <div className="widgets-loading" aria-busy="true" />
            )}
          </main>
        )}
      </DocumentPage>
    </>
  );
}

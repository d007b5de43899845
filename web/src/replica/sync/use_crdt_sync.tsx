// The synchronisation as the script and widgets pages mount it: a component
// without output that starts a run for the page's document and tells the
// page when its replicas are ready to be shown.
import { useEffect, useMemo, useRef } from "react";

import { appEmitTo, appListen } from "../../bridge/app_events";
import { appInvoke } from "../../bridge/app_invoke";
import { currentWindowLabel, isAppShell } from "../../bridge/shell_info";
import { parseWindowLabel } from "../../common/window_labels";
import { appLogger } from "../../shell/app_logger";
import { useReplica } from "../hooks";
import { startCrdtSync, type CoreUpdate } from "./sync_controller";

// A document window's number; the mobile main window counts as document 1.
export function documentNumberOfLabel(label: string): number | undefined {
  const record = parseWindowLabel(label);
  if (!record) return undefined;
  if ("Document" in record) return record.Document.document_number;
  return record.Global === "MobileMain" ? 1 : undefined;
}

export function useCrdtSync(setCrdtInitialized: (ready: boolean) => void): void {
  const replica = useReplica();
  const label = currentWindowLabel();
  const documentNumber = useMemo(() => documentNumberOfLabel(label), [label]);
  const report = useRef(setCrdtInitialized);
  report.current = setCrdtInitialized;

  useEffect(
    () =>
      startCrdtSync({
        replica,
        decodeVersionVector: (bytes) => replica.decodeVersionVector(bytes),
        invoke: (command, args) => appInvoke(command, args ?? {}),
        listen: (event, handler) =>
          appListen(event as `crdt_update_${number}`, (received) => handler(received.payload as CoreUpdate)),
        showFailure: (text) =>
          void appEmitTo(currentWindowLabel(), "FailureMessage", text).catch((error: unknown) =>
            appLogger.warn("Could not show a failure message", error),
          ),
        logger: appLogger,
        now: () => Date.now(),
        documentNumber,
        insideShell: isAppShell(),
        setInitialized: (ready) => report.current(ready),
      }),
    [replica, documentNumber],
  );
}

export function CrdtSyncController({ setCrdtInitialized }: { setCrdtInitialized: (ready: boolean) => void }): null {
  useCrdtSync(setCrdtInitialized);
  return null;
}

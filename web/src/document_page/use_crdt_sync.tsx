// The synchronisation as the script and widgets pages mount it: a component
// without output that starts a run for the page's document and tells the
// page when its replicas are ready to be shown.
import { useEffect, useMemo, useRef } from "react";

import { currentWindowLabel } from "../bridge/shell_info";
import { useReplica } from "./hooks";
import { appSyncDeps, documentNumberOfLabel } from "../replica/sync/app_sync_deps";
import { startCrdtSync } from "../replica/sync/sync_controller";

export { documentNumberOfLabel };

export function useCrdtSync(setCrdtInitialized: (ready: boolean) => void): void {
  const replica = useReplica();
  const label = currentWindowLabel();
  const documentNumber = useMemo(() => documentNumberOfLabel(label), [label]);
  const report = useRef(setCrdtInitialized);
  report.current = setCrdtInitialized;

  useEffect(
    () => startCrdtSync({ ...appSyncDeps(replica, (ready) => report.current(ready)), documentNumber }),
    [replica, documentNumber],
  );
}

export function CrdtSyncController({ setCrdtInitialized }: { setCrdtInitialized: (ready: boolean) => void }): null {
  useCrdtSync(setCrdtInitialized);
  return null;
}

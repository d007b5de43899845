// Shows "Initializing..." until the page's WebAssembly modules are loaded;
// a failure is logged and the page stays on that text.
import { useEffect, useState, type ReactNode } from "react";

import { appLogger } from "../bridge/log/app_logger";

export function SharedLibraryGate({ load, children }: { load: () => Promise<unknown>; children: ReactNode }) {
  const [ready, setReady] = useState(false);
  useEffect(() => {
    let live = true;
    load().then(
      () => live && setReady(true),
      (error: unknown) => appLogger.error("Failed to load WASM:", error),
    );
    return () => {
      live = false;
    };
  }, [load]);
  return ready ? <>{children}</> : <>Initializing...</>;
}

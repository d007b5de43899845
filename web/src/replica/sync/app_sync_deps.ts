// The synchronisation's dependencies inside the application: the bridge,
// this window's document and the page's logger.
import { appEmitTo, appListen } from "../../bridge/app_events";
import { appInvoke } from "../../bridge/app_invoke";
import { currentWindowLabel, isAppShell } from "../../bridge/shell_info";
import { parseWindowLabel, stringifyWindowLabel, type WindowLabelRecord } from "../../common/window_labels";
import { appLogger } from "../../bridge/log/app_logger";
import type { DocumentReplica } from "../replica";
import { takeEarlySnapshot } from "./early_snapshots";
import type { CoreUpdate, SyncDeps } from "./sync_controller";

// A document window's number; the mobile main window counts as document 1.
export function documentNumberOfLabel(label: string): number | undefined {
  const record = parseWindowLabel(label);
  if (!record) return undefined;
  if ("Document" in record) return record.Document.document_number;
  return record.Global === "MobileMain" ? 1 : undefined;
}

export function appSyncDeps(replica: DocumentReplica, setInitialized: (ready: boolean) => void): SyncDeps {
  return {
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
    documentNumber: documentNumberOfLabel(currentWindowLabel()),
    insideShell: isAppShell(),
    setInitialized,
    earlySnapshot: takeEarlySnapshot,
    isOwnOrigin: (origin) => isFrontendOrigin(origin) && stringifyWindowLabel(origin.Frontend) === currentWindowLabel(),
  };
}

function isFrontendOrigin(origin: unknown): origin is { Frontend: WindowLabelRecord } {
  return typeof origin === "object" && origin !== null && "Frontend" in origin;
}


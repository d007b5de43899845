// One document page for sync tests: its own replica, started against a fake core.
import type { CrdtRuntime } from "../../crdt";
import { replicaCrdtOf } from "../crdt_runtime";
import { DocumentReplica } from "../replica";
import { startCrdtSync, type SyncDeps } from "../sync/sync_controller";
import { fakeSharedLibrary } from "./fake_shared_library";
import type { FakeCore } from "./fake_core";

export interface SyncPage {
  replica: DocumentReplica;
  ready: boolean[];
  logs: { level: "warn" | "error"; text: string }[];
  failures: string[];
  start(overrides?: Partial<SyncDeps>): void;
  stop(): void;
}

export function syncPage(runtime: CrdtRuntime, core: FakeCore, window = `Document:${core.documentNumber}-Pdf`): SyncPage {
  const logs: SyncPage["logs"] = [];
  const logger = {
    warn: (...values: unknown[]) => logs.push({ level: "warn", text: values.map(String).join(" ") }),
    error: (...values: unknown[]) => logs.push({ level: "error", text: values.map(String).join(" ") }),
  };
  const invoke = core.invokeFor(window);
  const replica = new DocumentReplica({ crdt: replicaCrdtOf(runtime), shared: fakeSharedLibrary, invoke, logger });
  const page: SyncPage = {
    replica,
    ready: [],
    logs,
    failures: [],
    stop: () => undefined,
    start(overrides = {}) {
      page.stop = startCrdtSync({
        replica,
        decodeVersionVector: (bytes) => runtime.decodeVersionVector(bytes),
        invoke,
        listen: core.listenFor(),
        showFailure: (text) => page.failures.push(text),
        logger,
        now: () => Date.now(),
        documentNumber: core.documentNumber,
        insideShell: true,
        setInitialized: (ready) => page.ready.push(ready),
        ...overrides,
      });
    },
  };
  return page;
}

// The page's one replica, made once both WebAssembly modules are loaded:
// the shared library's (through ../common/module) and the CRDT library's.
import { appInvoke } from "../bridge/app_invoke";
import { loadCommonModule, type ModuleFactory } from "../common/module";
import { loadCrdt, type CrdtModuleFactory } from "../crdt";
import { appLogger } from "../bridge/log/app_logger";
import { replicaCrdtOf } from "./crdt_runtime";
import { DocumentReplica } from "./replica";
import { sharedLibrary } from "./shared_library";

export interface ReplicaModuleFactories {
  common: ModuleFactory;
  crdt: CrdtModuleFactory;
}

let loading: Promise<DocumentReplica> | undefined;
let loaded: DocumentReplica | undefined;

// Loads both modules once; later calls answer the same replica.
export function loadPageReplica(factories: ReplicaModuleFactories): Promise<DocumentReplica> {
  loading ??= (async () => {
    // Both modules compile at once.
    const [, runtime] = await Promise.all([loadCommonModule(factories.common), loadCrdt(factories.crdt)]);
    loaded = new DocumentReplica({
      crdt: replicaCrdtOf(runtime),
      shared: sharedLibrary,
      invoke: (command, args) => appInvoke(command, args ?? {}),
      logger: appLogger,
    });
    return loaded;
  })();
  // A failed load may be tried again.
  loading.catch(() => (loading = undefined));
  return loading;
}

export function pageReplica(): DocumentReplica {
  if (!loaded) throw new Error("The page's replica is not loaded yet");
  return loaded;
}

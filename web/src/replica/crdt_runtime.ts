// Plugs the CRDT library's TypeScript API into the replica.
import { UndoManager, type CrdtDoc, type CrdtRuntime } from "../crdt";
import type { ReplicaCrdt } from "./crdt_port";

export function replicaCrdtOf(runtime: CrdtRuntime): ReplicaCrdt {
  return {
    newDoc: () => runtime.newDoc(),
    // Documents of this replica all come from `runtime`.
    newUndoManager: (doc, settings) => new UndoManager(doc as CrdtDoc, settings),
    decodeVersionVector: (bytes) => runtime.decodeVersionVector(bytes),
  };
}

// Makes a document from one of the core's snapshots, checked: the import
// goes into a new document, which must then hold the whole snapshot. A
// document whose import trapped, was refused or does not hold it is thrown
// away unused and the snapshot is imported again into another one; the
// last attempt's error is thrown.
import type { ReplicaCrdt, ReplicaDoc } from "../crdt_port";
import type { ReplicaLogger } from "../replica";
import type { DocKind } from "../types";
import { SNAPSHOT_IMPORT_ATTEMPTS } from "./constants";

export function docFromSnapshot(
  crdt: ReplicaCrdt,
  kind: DocKind,
  snapshot: Uint8Array,
  logger: ReplicaLogger,
): ReplicaDoc {
  const attempts = SNAPSHOT_IMPORT_ATTEMPTS;
  for (let attempt = 1; ; attempt++) {
    const doc = crdt.newDoc();
    try {
      doc.importSnapshot(snapshot);
      return doc;
    } catch (error) {
      discard(doc, error);
      if (attempt >= attempts) throw error;
      logger.warn(
        `Importing the ${kind} CRDT snapshot failed (attempt ${attempt} of ${attempts}); importing it into a new document:`,
        error,
      );
    }
  }
}

// A document whose import trapped may be half built: freeing it could run
// into what the trap left behind, so it is left where it is (once, rarely).
function discard(doc: ReplicaDoc, error: unknown): void {
  if (error instanceof WebAssembly.RuntimeError) return;
  try {
    doc.dispose();
  } catch {
    // Nothing more to do with it.
  }
}

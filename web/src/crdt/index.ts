// The pages' CRDT library: the same C++ code as the core, compiled to
// WebAssembly, so that both exchange byte-identical snapshots and updates.
//
//   import createModule from '@wasm/orvelle_crdt_wasm.mjs';
//   const crdt = await loadCrdt(createModule);          // in the pages
//   const crdt = await loadCrdt(createModule, { wasmBinary: readFileSync(path) });  // under node
//   const doc = crdt.newDoc();
import { CrdtDoc } from './doc';
import type { CrdtModuleFactory, RawModule } from './raw';
import { VersionVector, type PeerId } from './version_vector';

export { CrdtDoc, CrdtList, CrdtMap } from './doc';
export type {
  ChangeEvent,
  ContainerKind,
  CrdtScalar,
  CrdtValue,
  ExportMode,
  ImportStatus,
  TouchedRoot,
  Unsubscribe,
} from './doc';
export { CrdtError } from './errors';
export type { CrdtModuleFactory } from './raw';
export { UndoManager } from './undo';
export type { UndoOptions, UndoStackKind } from './undo';
export { VersionVector } from './version_vector';
export type { PeerId, VersionOrder } from './version_vector';

/** A loaded module: makes documents and reads version vectors. */
export class CrdtRuntime {
  constructor(readonly mod: RawModule) {}
  /** A new document with a random peer id, or the given one (tests). */
  newDoc(peer?: PeerId): CrdtDoc {
    return new CrdtDoc(this.mod, peer);
  }
  decodeVersionVector(bytes: Uint8Array): VersionVector {
    return VersionVector.decode(this.mod, bytes);
  }
  versionVector(entries: Iterable<[PeerId, number]>): VersionVector {
    return VersionVector.fromEntries(this.mod, entries);
  }
}

/** Loads the module through its factory (see the example above). */
export async function loadCrdt(
  factory: CrdtModuleFactory,
  options?: { wasmBinary?: ArrayBuffer | Uint8Array },
): Promise<CrdtRuntime> {
  return new CrdtRuntime(await factory(options));
}

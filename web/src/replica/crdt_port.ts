// What the replica needs of the CRDT library. The library's TypeScript API
// (../crdt) satisfies these shapes as it is; crdt_runtime.ts plugs it in.

export type ReplicaScalar = null | boolean | number | string;
export type ReplicaValue = ReplicaScalar | bigint | ReplicaMap | ReplicaList;
export type ContainerKind = "map" | "list";

export interface ReplicaMap {
  readonly kind: "map";
  get(key: string): ReplicaValue | undefined;
  keys(): string[];
  set(key: string, value: ReplicaScalar): void;
  setContainer(key: string, kind: "map"): ReplicaMap;
  setContainer(key: string, kind: "list"): ReplicaList;
  delete(key: string): void;
}

export interface ReplicaList {
  readonly kind: "list";
  readonly length: number;
  get(index: number): ReplicaValue | undefined;
  insert(index: number, value: ReplicaScalar): void;
  insertContainer(index: number, kind: "map"): ReplicaMap;
  insertContainer(index: number, kind: "list"): ReplicaList;
  delete(index: number, count: number): void;
}

export type VersionOrder = "equal" | "less" | "greater" | "concurrent";

export interface ReplicaVersion {
  encode(): Uint8Array;
  compare(other: ReplicaVersion): VersionOrder;
}

// What a change wrote under one root: all of it, or (`whole` false) only the
// elements of a list root at `elements`.
export interface ReplicaTouchedRoot {
  name: string;
  whole: boolean;
  elements: readonly number[];
}

export interface ReplicaChange {
  by: "local" | "import";
  origin: string;
  // Sorted by name; absent when the document cannot tell (anything may have changed).
  touched?: readonly ReplicaTouchedRoot[];
}

export type Unsubscribe = () => void;

export interface ReplicaDoc {
  getMap(name: string): ReplicaMap;
  getList(name: string): ReplicaList;
  // Make an empty root container visible to every replica.
  createMap(name: string): ReplicaMap;
  createList(name: string): ReplicaList;
  deleteRoot(name: string, kind: ContainerKind): void;
  roots(): { name: string; kind: ContainerKind }[];
  commit(options?: { origin?: string }): void;
  export(mode: { mode: "snapshot" } | { mode: "update"; from?: ReplicaVersion }): Uint8Array;
  import(bytes: Uint8Array): unknown;
  // Into a new, empty document: imports a whole snapshot and throws unless
  // the document then holds all of it.
  importSnapshot(bytes: Uint8Array): unknown;
  oplogVersion(): ReplicaVersion;
  // The deep value; of the named roots alone when `roots` is given.
  toJSON(roots?: readonly string[]): Record<string, unknown>;
  // The deep values of a list root's elements at `positions` (past its end left out).
  elementsJSON(root: string, positions: readonly number[]): unknown[];
  subscribeLocalUpdates(callback: (bytes: Uint8Array) => void): Unsubscribe;
  subscribe(callback: (change: ReplicaChange) => void): Unsubscribe;
  dispose(): void;
}

export type UndoStackKind = "undo" | "redo";

export interface ReplicaUndoManager {
  undo(): boolean;
  redo(): boolean;
  canUndo(): boolean;
  canRedo(): boolean;
  clear(): void;
  setOnPush(callback: (kind: UndoStackKind) => unknown): void;
  setOnPop(callback: (kind: UndoStackKind, meta: unknown) => void): void;
  dispose(): void;
}

export interface UndoSettings {
  maxUndoSteps: number;
  mergeInterval: number;
  excludeOriginPrefixes: string[];
}

// Everything the replica makes through the library.
export interface ReplicaCrdt {
  newDoc(): ReplicaDoc;
  newUndoManager(doc: ReplicaDoc, settings: UndoSettings): ReplicaUndoManager;
  // Throws for bytes that are not a version vector.
  decodeVersionVector(bytes: Uint8Array): ReplicaVersion;
}

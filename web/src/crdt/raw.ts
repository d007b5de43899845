// The shape of the WebAssembly module (crdt/wasm/bindings.cpp). Only this
// folder talks to it; the rest of the pages use the classes in doc.ts.

export type RawError = { error: string };
export type RawContainerRef = { container: number; kind: 'map' | 'list' };
export type RawTouchedRoot = { name: string; whole: boolean; elements: number[] };
export type RawValue = null | boolean | number | string | RawContainerRef | undefined;

export interface RawDoc {
  peerId(): string;
  setPeerId(peer: string): void;
  rootMap(name: string): number;
  rootList(name: string): number;
  createRootMap(name: string): number;
  createRootList(name: string): number;
  deleteRoot(name: string, kind: 'map' | 'list'): string;
  roots(): { name: string; kind: 'map' | 'list' }[];
  mapGet(slot: number, key: string): RawValue;
  mapKeys(slot: number): string[];
  mapSize(slot: number): number;
  mapSet(slot: number, key: string, value: unknown): string;
  mapSetContainer(slot: number, key: string, kind: 'map' | 'list'): number | RawError;
  mapDelete(slot: number, key: string): string;
  listLength(slot: number): number;
  listGet(slot: number, index: number): RawValue;
  listInsert(slot: number, index: number, value: unknown): string;
  listInsertContainer(slot: number, index: number, kind: 'map' | 'list'): number | RawError;
  listDelete(slot: number, index: number, count: number): string;
  isAttached(slot: number): boolean;
  commit(origin: string): void;
  exportSnapshot(): Uint8Array | RawError;
  exportUpdates(vv: Uint8Array): Uint8Array | RawError;
  importBytes(bytes: Uint8Array): { applied: number; pending: number } | RawError;
  oplogVersion(): Uint8Array;
  pendingCount(): number;
  toJSONText(): string;
  rootsJSONText(names: string[]): string;
  elementsJSONText(root: string, positions: number[]): string;
  subscribeLocalUpdates(cb: (bytes: Uint8Array) => void): number;
  subscribe(cb: (e: { by: 'local' | 'import'; origin: string; touched: RawTouchedRoot[] }) => void): number;
  unsubscribe(id: number): void;
  delete(): void;
}

export interface RawUndo {
  undo(): boolean;
  redo(): boolean;
  canUndo(): boolean;
  canRedo(): boolean;
  clear(): void;
  setOnPush(cb: (kind: 'undo' | 'redo') => unknown): void;
  setOnPop(cb: (kind: 'undo' | 'redo', meta: unknown) => void): void;
  delete(): void;
}

export interface RawModule {
  Doc: { new (): RawDoc; new (peer: string): RawDoc };
  UndoManager: new (doc: RawDoc, maxSteps: number, mergeIntervalMs: number, excluded: string[]) => RawUndo;
  vvDecode(bytes: Uint8Array): [string, number][] | RawError;
  vvEncode(entries: [string, number][]): Uint8Array;
  vvCompare(a: Uint8Array, b: Uint8Array): 'equal' | 'less' | 'greater' | 'concurrent' | 'invalid';
}

/** The factory that emscripten generates (`create_orvelle_crdt_wasm`). */
export type CrdtModuleFactory = (options?: { wasmBinary?: ArrayBuffer | Uint8Array }) => Promise<RawModule>;

export function isRawError(v: unknown): v is RawError {
  return typeof v === 'object' && v !== null && 'error' in v;
}

import { check, CrdtError } from './errors';
import {
  isRawError,
  type RawContainerRef,
  type RawDoc,
  type RawModule,
  type RawTouchedRoot,
  type RawValue,
} from './raw';
import { snapshotTotals } from './snapshot_totals';
import { VersionVector, type PeerId } from './version_vector';

export type ContainerKind = 'map' | 'list';
/** Primitive values. Integral numbers within 2^53 are stored as 64-bit integers, others as doubles. */
export type CrdtScalar = null | boolean | number | bigint | string;
export type CrdtValue = CrdtScalar | CrdtMap | CrdtList;

export type ImportStatus = { applied: number; pending: number };
/**
 * What a change wrote under one root: the whole root, or (`whole` false) only
 * the containers of the list root's elements at `elements` (ascending).
 */
export type TouchedRoot = RawTouchedRoot;
/** `touched` is sorted by name; a snapshot into an empty document names every root whole. */
export type ChangeEvent = { by: 'local' | 'import'; origin: string; touched: TouchedRoot[] };
export type ExportMode = { mode: 'snapshot' } | { mode: 'update'; from?: VersionVector };
export type Unsubscribe = () => void;

function unwrap<T>(v: T | { error: string }): T {
  if (isRawError(v)) throw new CrdtError(v.error);
  return v;
}

/** A map container; a cheap view that is valid while its document lives. */
export class CrdtMap {
  readonly kind = 'map' as const;
  /** @internal */
  constructor(
    readonly doc: CrdtDoc,
    readonly slot: number,
  ) {}

  get(key: string): CrdtValue | undefined {
    return this.doc.wrap(this.doc.raw.mapGet(this.slot, key));
  }
  keys(): string[] {
    return this.doc.raw.mapKeys(this.slot);
  }
  get size(): number {
    return this.doc.raw.mapSize(this.slot);
  }
  set(key: string, value: CrdtScalar): void {
    check(this.doc.raw.mapSet(this.slot, key, value));
  }
  setContainer(key: string, kind: 'map'): CrdtMap;
  setContainer(key: string, kind: 'list'): CrdtList;
  setContainer(key: string, kind: ContainerKind): CrdtMap | CrdtList {
    const slot = unwrap(this.doc.raw.mapSetContainer(this.slot, key, kind));
    return kind === 'map' ? new CrdtMap(this.doc, slot) : new CrdtList(this.doc, slot);
  }
  delete(key: string): void {
    check(this.doc.raw.mapDelete(this.slot, key));
  }
  isAttached(): boolean {
    return this.doc.raw.isAttached(this.slot);
  }
}

/** A list container; a cheap view that is valid while its document lives. */
export class CrdtList {
  readonly kind = 'list' as const;
  /** @internal */
  constructor(
    readonly doc: CrdtDoc,
    readonly slot: number,
  ) {}

  get length(): number {
    return this.doc.raw.listLength(this.slot);
  }
  get(index: number): CrdtValue | undefined {
    return this.doc.wrap(this.doc.raw.listGet(this.slot, index));
  }
  insert(index: number, value: CrdtScalar): void {
    check(this.doc.raw.listInsert(this.slot, index, value));
  }
  insertContainer(index: number, kind: 'map'): CrdtMap;
  insertContainer(index: number, kind: 'list'): CrdtList;
  insertContainer(index: number, kind: ContainerKind): CrdtMap | CrdtList {
    const slot = unwrap(this.doc.raw.listInsertContainer(this.slot, index, kind));
    return kind === 'map' ? new CrdtMap(this.doc, slot) : new CrdtList(this.doc, slot);
  }
  push(value: CrdtScalar): void {
    this.insert(this.length, value);
  }
  pushContainer(kind: 'map'): CrdtMap;
  pushContainer(kind: 'list'): CrdtList;
  pushContainer(kind: ContainerKind): CrdtMap | CrdtList {
    return kind === 'map' ? this.insertContainer(this.length, 'map') : this.insertContainer(this.length, 'list');
  }
  /** Deletes `count` elements from `index` on. */
  delete(index: number, count: number): void {
    check(this.doc.raw.listDelete(this.slot, index, count));
  }
  toArray(): (CrdtValue | undefined)[] {
    const out: (CrdtValue | undefined)[] = [];
    for (let i = 0; i < this.length; i++) out.push(this.get(i));
    return out;
  }
  isAttached(): boolean {
    return this.doc.raw.isAttached(this.slot);
  }
}

/**
 * A replicated document. Local operations apply at once and collect until
 * `commit`; import and export commit first. Call `dispose` when done: the
 * document lives in WebAssembly memory, which the garbage collector does not see.
 */
export class CrdtDoc {
  /** @internal */
  readonly raw: RawDoc;
  private disposed = false;

  /** @internal use CrdtRuntime.newDoc */
  constructor(
    readonly mod: RawModule,
    peer?: PeerId,
  ) {
    this.raw = peer === undefined ? new mod.Doc() : new mod.Doc(peer);
  }

  get peerId(): PeerId {
    return this.raw.peerId();
  }
  setPeerId(peer: PeerId): void {
    this.raw.setPeerId(peer);
  }

  /** Naming a root container writes nothing; writing into it does. */
  getMap(name: string): CrdtMap {
    return new CrdtMap(this, this.raw.rootMap(name));
  }
  getList(name: string): CrdtList {
    return new CrdtList(this, this.raw.rootList(name));
  }
  /** Makes an empty root container visible to every replica. */
  createMap(name: string): CrdtMap {
    return new CrdtMap(this, this.raw.createRootMap(name));
  }
  createList(name: string): CrdtList {
    return new CrdtList(this, this.raw.createRootList(name));
  }
  /** Deletes a root container with its content, for every replica. */
  deleteRoot(name: string, kind: ContainerKind): void {
    check(this.raw.deleteRoot(name, kind));
  }
  /** The visible root containers, in the order of their first write. */
  roots(): { name: string; kind: ContainerKind }[] {
    return this.raw.roots();
  }

  /** Closes the open transaction; `origin` reaches subscribers and undo managers. */
  commit(options?: { origin?: string }): void {
    this.raw.commit(options?.origin ?? '');
  }

  export(mode: ExportMode): Uint8Array {
    if (mode.mode === 'snapshot') return unwrap(this.raw.exportSnapshot());
    const from = mode.from?.encode() ?? new Uint8Array([0]);
    return unwrap(this.raw.exportUpdates(from));
  }
  /** Imports a snapshot or update; all or nothing. Throws CrdtError for bad bytes. */
  import(bytes: Uint8Array): ImportStatus {
    return unwrap(this.raw.importBytes(bytes));
  }
  /**
   * Imports a whole snapshot into this new, empty document and checks that
   * the document then holds all of it: every change applied and none held
   * back, as many operations as the snapshot carries, and visible roots when
   * it carries any. Throws CrdtError when the bytes are refused or the check
   * fails; a document that failed is not to be used (dispose it).
   */
  importSnapshot(bytes: Uint8Array): ImportStatus {
    const status = this.import(bytes);
    const totals = snapshotTotals(bytes);
    if (!totals) return status;
    const ops = [...this.oplogVersion().toJSON().values()].reduce((sum, counter) => sum + counter, 0);
    const held =
      status.applied === totals.changes &&
      status.pending === 0 &&
      ops === totals.ops &&
      (totals.ops === 0 || this.roots().length > 0);
    if (!held) {
      throw new CrdtError(
        `the imported document does not hold the snapshot: ${status.applied} of ${totals.changes} changes ` +
          `(${status.pending} held back), ${ops} of ${totals.ops} operations, ${this.roots().length} roots`,
      );
    }
    return status;
  }
  oplogVersion(): VersionVector {
    return new VersionVector(this.mod, this.raw.oplogVersion());
  }
  /** Changes held back because changes they depend on are missing. */
  get pendingCount(): number {
    return this.raw.pendingCount();
  }

  /** The deep value: one member per visible root container (of those named, if `roots` is given). */
  toJSON(roots?: readonly string[]): Record<string, unknown> {
    const text = roots === undefined ? this.raw.toJSONText() : this.raw.rootsJSONText([...roots]);
    return JSON.parse(text) as Record<string, unknown>;
  }
  /** The deep values of a list root's elements at `positions` (past its end left out), in the order asked. */
  elementsJSON(root: string, positions: readonly number[]): unknown[] {
    return JSON.parse(this.raw.elementsJSONText(root, [...positions])) as unknown[];
  }

  /** Bytes of each local commit, to send to other replicas. */
  subscribeLocalUpdates(cb: (bytes: Uint8Array) => void): Unsubscribe {
    const id = this.raw.subscribeLocalUpdates(cb);
    return () => this.raw.unsubscribe(id);
  }
  /** Called after every commit and every import that changed the document. */
  subscribe(cb: (event: ChangeEvent) => void): Unsubscribe {
    const id = this.raw.subscribe(cb);
    return () => this.raw.unsubscribe(id);
  }

  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.raw.delete();
  }

  /** @internal */
  wrap(v: RawValue): CrdtValue | undefined {
    if (v === undefined || v === null || typeof v !== 'object') return v;
    const ref = v as RawContainerRef;
    return ref.kind === 'map' ? new CrdtMap(this, ref.container) : new CrdtList(this, ref.container);
  }
}

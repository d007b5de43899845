import type { CrdtDoc } from './doc';
import type { RawUndo } from './raw';

export type UndoOptions = {
  /** At most this many steps (default 100). */
  maxUndoSteps?: number;
  /** Commits closer than this (ms) to the previous one join its step (default 1000). */
  mergeInterval?: number;
  /** Commits whose origin starts with one of these are not recorded. */
  excludeOriginPrefixes?: string[];
};

export type UndoStackKind = 'undo' | 'redo';

/**
 * Local undo and redo for one document: only this replica's commits are
 * recorded, and undoing one leaves what other replicas changed since.
 */
export class UndoManager {
  private readonly raw: RawUndo;
  private disposed = false;

  constructor(doc: CrdtDoc, options: UndoOptions = {}) {
    this.raw = new doc.mod.UndoManager(
      doc.raw,
      options.maxUndoSteps ?? 100,
      options.mergeInterval ?? 1000,
      options.excludeOriginPrefixes ?? [],
    );
  }

  undo(): boolean {
    return this.raw.undo();
  }
  redo(): boolean {
    return this.raw.redo();
  }
  canUndo(): boolean {
    return this.raw.canUndo();
  }
  canRedo(): boolean {
    return this.raw.canRedo();
  }
  clear(): void {
    this.raw.clear();
  }
  /** What `fn` returns when a step is pushed is handed back to the pop listener. */
  setOnPush(fn: (kind: UndoStackKind) => unknown): void {
    this.raw.setOnPush(fn);
  }
  setOnPop(fn: (kind: UndoStackKind, meta: unknown) => void): void {
    this.raw.setOnPop(fn);
  }
  /** Must be called before the document is disposed. */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    this.raw.delete();
  }
}

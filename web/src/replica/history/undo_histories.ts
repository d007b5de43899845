// The show and session undo histories: undo managers of the CRDT library
// with the page's step limits, merge intervals and excluded origins.
import { HISTORY_MAX_STEPS, SHOW_MERGE_INTERVAL_MS } from "../constants";
import type { ReplicaCrdt, ReplicaDoc, ReplicaUndoManager, UndoSettings, UndoStackKind } from "../crdt_port";
import type { UnifiedEditHistory } from "./unified_history";

export const SHOW_UNDO_SETTINGS: UndoSettings = {
  maxUndoSteps: HISTORY_MAX_STEPS,
  mergeInterval: SHOW_MERGE_INTERVAL_MS,
  excludeOriginPrefixes: ["initial-load:", "exclude-undo:"],
};

export const SESSION_UNDO_SETTINGS: UndoSettings = {
  maxUndoSteps: HISTORY_MAX_STEPS,
  mergeInterval: 0,
  excludeOriginPrefixes: ["initial-load:", "exclude-performance-undo:"],
};

// The operations both histories share.
class UndoHistory {
  constructor(protected readonly manager: ReplicaUndoManager) {}

  undo(): boolean {
    return this.manager.undo();
  }
  redo(): boolean {
    return this.manager.redo();
  }
  canUndo(): boolean {
    return this.manager.canUndo();
  }
  canRedo(): boolean {
    return this.manager.canRedo();
  }
  dispose(): void {
    this.manager.dispose();
  }
}

export class ShowHistory extends UndoHistory {
  constructor(crdt: ReplicaCrdt, doc: ReplicaDoc, unified: UnifiedEditHistory) {
    super(crdt.newUndoManager(doc, SHOW_UNDO_SETTINGS));
    this.manager.setOnPush((kind) => unified.showStepPushed(kind));
    this.manager.setOnPop((kind) => unified.showStepPopped(kind));
  }
}

// Each step keeps the ids of the cues a GO was completing when it was
// recorded; the performance undo reads them back before undoing.
export class SessionHistory extends UndoHistory {
  private readonly values: Record<UndoStackKind, string[][]> = { undo: [], redo: [] };
  private reverting = false;

  constructor(crdt: ReplicaCrdt, doc: ReplicaDoc, executingCueIds: () => readonly string[]) {
    super(crdt.newUndoManager(doc, SESSION_UNDO_SETTINGS));
    this.manager.setOnPush((kind) => {
      // A fresh step (not one made by undo or redo) empties the redo stack.
      if (!this.reverting) this.values.redo = [];
      const value = [...executingCueIds()];
      const stack = this.values[kind];
      stack.push(value);
      if (stack.length > HISTORY_MAX_STEPS) stack.shift();
      return value;
    });
    this.manager.setOnPop((kind) => {
      this.values[kind].pop();
    });
  }

  // The cue ids stored with the step the next undo reverts.
  topUndoValue(): readonly string[] | undefined {
    return this.values.undo.at(-1);
  }

  override undo(): boolean {
    return this.revert(() => super.undo());
  }
  override redo(): boolean {
    return this.revert(() => super.redo());
  }

  private revert(step: () => boolean): boolean {
    this.reverting = true;
    try {
      return step();
    } finally {
      this.reverting = false;
    }
  }
}

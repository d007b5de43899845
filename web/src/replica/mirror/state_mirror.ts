// Keeps a plain, defaulted state in step with one document: readers get the
// state (unchanged parts keep their identity from one state to the next),
// and a write runs a change on a draft copy and commits the difference as
// one change carrying an origin tag.
import type { ReplicaDoc, Unsubscribe } from "../crdt_port";
import { deepClone, shareStructure } from "../json";
import { documentState, type DocumentSchema } from "./schema";
import { writeRootsDiff } from "./write_diff";

export type Change<S> = (draft: S) => S | void;

export class StateMirror<S extends Record<string, unknown>> {
  private state: S;
  private readonly listeners = new Set<(state: S) => void>();
  private readonly stopWatching: Unsubscribe;

  constructor(
    readonly doc: ReplicaDoc,
    private readonly schema: DocumentSchema,
  ) {
    this.state = this.read();
    this.stopWatching = doc.subscribe(() => this.refresh());
  }

  getState(): S {
    return this.state;
  }

  subscribe(listener: (state: S) => void): Unsubscribe {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Runs `change` on a copy of the state and commits what it changed. The
  // change may return a new state instead of editing the draft.
  write(change: Change<S>, origin?: string): void {
    const before = this.state;
    const draft = deepClone(before);
    const after = change(draft) ?? draft;
    try {
      writeRootsDiff(this.doc, before, after);
    } finally {
      // Whatever was written is committed with this change's origin, never a
      // later one's; the commit's change event refreshes the state.
      this.doc.commit(origin === undefined ? undefined : { origin });
    }
  }

  // Re-reads the document; subscribers hear of it when something changed.
  refresh(): void {
    const next = shareStructure(this.state, this.read());
    if (next === this.state) return;
    this.state = next;
    for (const listener of [...this.listeners]) listener(next);
  }

  dispose(): void {
    this.stopWatching();
    this.listeners.clear();
  }

  private read(): S {
    return documentState(this.schema, this.doc.toJSON()) as S;
  }
}

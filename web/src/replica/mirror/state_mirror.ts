// Keeps a plain, defaulted state in step with one document: readers get the
// state (unchanged parts keep their identity from one state to the next),
// and a write runs a change on a draft and commits the difference as one
// change carrying an origin tag.
import type { ReplicaDoc, ReplicaTouchedRoot, Unsubscribe } from "../crdt_port";
import { shareStructure } from "../json";
import { createDraft, finalValue } from "./draft";
import { documentState, elementState, rootState, type DocumentSchema } from "./schema";
import { writeDraftDiff, writeRootsDiff, type RootOutcomes } from "./write_diff";

export type Change<S> = (draft: S) => S | void;

export class StateMirror<S extends Record<string, unknown>> {
  private state: S;
  private readonly listeners = new Set<(state: S) => void>();
  private readonly stopWatching: Unsubscribe;
  // While this mirror's own write commits: the state it started from, and
  // what became of the list roots it rewrote.
  private written: { state: S; outcomes: RootOutcomes } | undefined;

  constructor(
    readonly doc: ReplicaDoc,
    private readonly schema: DocumentSchema,
  ) {
    this.state = this.read();
    this.stopWatching = doc.subscribe((change) => this.refresh(change.touched));
  }

  getState(): S {
    return this.state;
  }

  subscribe(listener: (state: S) => void): Unsubscribe {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // Runs `change` on a copy-on-write draft of the state and commits what it
  // changed, looking only where the draft was written. The change may
  // return a new state instead of editing the draft; that is compared with
  // the state whole (unchanged parts that it took from the draft keep
  // their identity, so the comparison skips them).
  write(change: Change<S>, origin?: string): void {
    const before = this.state;
    const { draft, root } = createDraft(before);
    const returned = change(draft);
    try {
      const outcomes =
        returned === undefined || returned === draft
          ? writeDraftDiff(this.doc, root)
          : writeRootsDiff(this.doc, before, finalValue(returned) as Record<string, unknown>);
      this.written = { state: before, outcomes };
    } finally {
      // Whatever was written is committed with this change's origin, never a
      // later one's; the commit's change event refreshes the state.
      try {
        this.doc.commit(origin === undefined ? undefined : { origin });
      } finally {
        this.written = undefined;
      }
    }
  }

  // Re-reads the document, or only what `touched` names (the roots and list
  // elements a change wrote under); subscribers hear of it when something
  // changed. Either way the state equals a full read.
  refresh(touched?: readonly ReplicaTouchedRoot[]): void {
    const next = touched === undefined ? shareStructure(this.state, this.read()) : this.patched(touched);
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

  // The state with the touched roots read again and, where only elements of
  // a list root were written, just those elements; parts that read back
  // equal keep their identity.
  private patched(touched: readonly ReplicaTouchedRoot[]): S {
    const state = this.state as Record<string, unknown>;
    // Roots read again, whose parts that read back equal take the state's;
    // and roots already built from the state's own parts.
    const roots = new Map<string, unknown>();
    const built = new Map<string, unknown>();
    const whole = touched
      .filter((root) => (root.whole ? !this.patchRewritten(root.name, built) : !this.patchElements(root, roots)))
      .map((root) => root.name);
    if (whole.length > 0) {
      const json = this.doc.toJSON(whole);
      for (const name of whole) roots.set(name, rootState(this.schema, name, json[name]));
    }
    let next: Record<string, unknown> | undefined;
    for (const [name, value] of [...roots, ...built]) {
      const shared = built.has(name) ? value : shareStructure(state[name], value);
      if (shared === state[name] && (shared !== undefined || !Object.hasOwn(state, name))) continue;
      next ??= { ...state };
      if (shared === undefined) delete next[name];
      else next[name] = shared;
    }
    return (next ?? state) as S;
  }

  // For the commit of this mirror's own write, which rewrote a list root
  // through its edit script: sets the root's array into `built` with the
  // elements that write kept taken from the state (the same objects, where
  // they now stand) and only the written ones read again; false when that
  // does not apply, and the root must be read whole.
  private patchRewritten(name: string, built: Map<string, unknown>): boolean {
    const outcome = this.written?.state === this.state ? this.written.outcomes.get(name) : undefined;
    const current = (this.state as Record<string, unknown>)[name];
    if (outcome === undefined || !Array.isArray(current)) return false;
    if (this.doc.getList(name).length !== outcome.length) return false;
    const positions = outcome.flatMap((kept, at) => (kept === undefined ? [at] : []));
    const items = this.doc.elementsJSON(name, positions);
    if (items.length !== positions.length) return false;
    const next: unknown[] = outcome.map((kept) => (kept === undefined ? undefined : current[kept]));
    positions.forEach((at, i) => (next[at] = elementState(this.schema, name, items[i])));
    built.set(name, next);
    return true;
  }

  // Sets the root's array with the touched elements read again into
  // `roots`; false when the state's root does not line up with the
  // document's list, and the root must be read whole.
  private patchElements(root: ReplicaTouchedRoot, roots: Map<string, unknown>): boolean {
    const current = (this.state as Record<string, unknown>)[root.name];
    if (!Array.isArray(current) || root.elements.some((at) => at >= current.length)) return false;
    const items = this.doc.elementsJSON(root.name, root.elements);
    if (items.length !== root.elements.length) return false;
    let next: unknown[] | undefined;
    root.elements.forEach((at, i) => {
      const shared = shareStructure(current[at], elementState(this.schema, root.name, items[i]));
      if (shared !== current[at]) (next ??= [...current])[at] = shared;
    });
    roots.set(root.name, next ?? current);
    return true;
  }
}

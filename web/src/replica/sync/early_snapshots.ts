// The first snapshots of the window's documents, asked of the core as the
// page starts, so that they cross while the page's modules compile and its
// script opens. The first synchronisation run takes them; any later load
// (another run, a re-sync) asks the core afresh.
import type { Invoke } from "../replica";
import type { DocKind } from "../types";

const asked = new Map<DocKind, Promise<unknown>>();

export function requestEarlySnapshots(invoke: Invoke): void {
  for (const kind of ["show", "session"] as const) {
    if (asked.has(kind)) continue;
    const answer = invoke("get_crdt_snapshot_command", { docKind: kind });
    // A failed request is asked again by the run that takes it.
    answer.catch(() => undefined);
    asked.set(kind, answer);
  }
}

// The snapshot asked early, once; undefined when none was or it was taken.
export function takeEarlySnapshot(kind: DocKind): Promise<unknown> | undefined {
  const answer = asked.get(kind);
  asked.delete(kind);
  return answer;
}

// A stand-in for the core's side of the replica synchronisation, on real
// CRDT documents: it keeps its own replica of both documents, imports what
// pages send, passes every change to every page of the document, answers
// version vectors with the repair a page lacks, and drops stale generations.
import type { CrdtDoc, CrdtRuntime } from "../../crdt";
import type { Unsubscribe } from "../crdt_port";
import type { Invoke } from "../replica";
import type { CoreUpdate } from "../sync/sync_controller";
import type { DocKind } from "../types";

interface Listener {
  event: string;
  handler: (payload: CoreUpdate) => void;
}

export interface CoreCall {
  window: string;
  command: string;
  args: Record<string, unknown> | undefined;
}

export class FakeCore {
  readonly docs: Record<DocKind, CrdtDoc>;
  readonly calls: CoreCall[] = [];
  private readonly listeners = new Set<Listener>();
  private readonly generations = new Map<string, number>();
  // While set, updates from pages are accepted but lost on their way in.
  dropIncoming = false;
  protocolVersion = 1;
  username: string | null = null;

  constructor(
    private readonly runtime: CrdtRuntime,
    readonly documentNumber = 1,
  ) {
    this.docs = { show: runtime.newDoc(), session: runtime.newDoc() };
  }

  // Seeds the core's show as if a file had been opened.
  seedShow(build: (doc: CrdtDoc) => void): void {
    build(this.docs.show);
    this.docs.show.commit();
  }

  invokeFor(window: string): Invoke {
    return async (command, args) => {
      this.calls.push({ window, command, args });
      await Promise.resolve();
      return this.answer(window, command, args ?? {});
    };
  }

  listenFor(): (event: string, handler: (payload: CoreUpdate) => void) => Promise<Unsubscribe> {
    return async (event, handler) => {
      const listener = { event, handler };
      this.listeners.add(listener);
      return () => this.listeners.delete(listener);
    };
  }

  listenerCount(): number {
    return this.listeners.size;
  }

  named(command: string): CoreCall[] {
    return this.calls.filter((call) => call.command === command);
  }

  // Sends every page of the document an update (what the core does after each change).
  broadcast(kind: DocKind, update: Uint8Array): void {
    this.send({
      origin: "Backend",
      docKind: kind,
      update,
      vv: this.docs[kind].oplogVersion().encode(),
      protocolVersion: this.protocolVersion,
    });
  }

  // Delivers any payload to the document's pages, as the event would.
  send(payload: CoreUpdate & { origin?: unknown }): void {
    for (const listener of [...this.listeners]) {
      if (listener.event === `crdt_update_${this.documentNumber}`) queueMicrotask(() => listener.handler(payload));
    }
  }

  private stale(window: string, kind: string, generation: unknown): boolean {
    const key = `${window}/${kind}`;
    const seen = this.generations.get(key) ?? 0;
    if (typeof generation !== "number" || generation < seen) return true;
    this.generations.set(key, generation);
    return false;
  }

  private answer(window: string, command: string, args: Record<string, unknown>): unknown {
    const kind = args.docKind as DocKind;
    switch (command) {
      case "get_effective_username_command":
        return this.username;
      case "get_crdt_snapshot_command":
        return this.docs[kind].export({ mode: "snapshot" });
      case "process_internal_crdt_event_command": {
        if (this.stale(window, kind, args.generation) || this.dropIncoming) return null;
        this.docs[kind].import(args.update as Uint8Array);
        this.broadcast(kind, args.update as Uint8Array);
        return null;
      }
      case "sync_crdt_vv_command": {
        if (this.stale(window, kind, args.generation)) return null;
        const theirs = this.runtime.decodeVersionVector(args.vv as Uint8Array);
        const order = this.docs[kind].oplogVersion().compare(theirs);
        if (order === "greater" || order === "concurrent") {
          this.broadcast(kind, this.docs[kind].export({ mode: "update", from: theirs }));
        } else if (order === "less") {
          this.broadcast(kind, new Uint8Array());
        }
        return null;
      }
      default:
        return null;
    }
  }
}

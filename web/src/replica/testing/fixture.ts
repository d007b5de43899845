// A replica on the real CRDT module with a recording command wrapper and logger.
import { loadTestRuntime } from "../../crdt/test_support";
import type { CrdtRuntime } from "../../crdt";
import type { ReplicaDoc } from "../crdt_port";
import { replicaCrdtOf } from "../crdt_runtime";
import { DocumentReplica, type Invoke } from "../replica";
import type { SharedLibrary } from "../shared_library";
import { fakeSharedLibrary } from "./fake_shared_library";

export { wasmAvailable, skipReason } from "../../crdt/test_support";

export interface Recorded {
  command: string;
  args: Record<string, unknown> | undefined;
}

export interface Fixture {
  runtime: CrdtRuntime;
  replica: DocumentReplica;
  calls: Recorded[];
  logs: { level: "warn" | "error"; values: unknown[] }[];
  answers: Record<string, (args: Record<string, unknown> | undefined) => unknown>;
}

export async function replicaFixture(options: { shared?: SharedLibrary; now?: () => number } = {}): Promise<Fixture> {
  const runtime = await loadTestRuntime();
  const calls: Recorded[] = [];
  const logs: Fixture["logs"] = [];
  const answers: Fixture["answers"] = {};
  const invoke: Invoke = async (command, args) => {
    calls.push({ command, args });
    return answers[command]?.(args) ?? null;
  };
  const shared = options.shared ?? fakeSharedLibrary();
  const replica = new DocumentReplica({
    crdt: replicaCrdtOf(runtime),
    shared: () => shared,
    invoke,
    logger: {
      warn: (...values) => logs.push({ level: "warn", values }),
      error: (...values) => logs.push({ level: "error", values }),
    },
    now: options.now,
  });
  return { runtime, replica, calls, logs, answers };
}

// A replica that may write at once, as after its snapshots loaded.
export async function writableReplica(options: Parameters<typeof replicaFixture>[0] = {}): Promise<Fixture> {
  const fixture = await replicaFixture(options);
  fixture.replica.enableWrites();
  return fixture;
}

// Hands `to` every change of `from` it lacks.
export function sendUpdates(from: ReplicaDoc, to: ReplicaDoc): void {
  to.import(from.export({ mode: "update", from: to.oplogVersion() }));
}

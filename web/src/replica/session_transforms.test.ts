// A transform given only the part of the session it reaches writes the same
// session as one given the whole: every session case of the shared
// transform table, plus a long show's standby states, through the real
// shared library.
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { beforeAll, describe, expect, it } from "vitest";

import type { CommonModule } from "../common/module";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { sharedLibraryOf, type SharedLibrary } from "./shared_library";
import { applySessionTransform, SESSION_MEMBERS } from "./session_transforms";
import type { SessionState } from "./types";

interface TableCase {
  title: string;
  family: string;
  transform: string;
  state: unknown;
  args: unknown[];
  edit?: Record<string, unknown>;
}

type Edits = Record<string, unknown>;
const table = JSON.parse(readFileSync(resolve(__dirname, "../../../tests/cases/transforms.json"), "utf8")) as {
  cases: TableCase[];
  documents: { session: { edit: Edits } };
};

// A state with values set at JSON pointers (containers made on the way).
function edited(state: Record<string, unknown>, edits: Edits = {}): Record<string, unknown> {
  for (const [pointer, value] of Object.entries(edits)) {
    const keys = pointer.split("/").slice(1);
    let at = state;
    for (const key of keys.slice(0, -1)) at = (at[key] ??= {}) as Record<string, unknown>;
    at[keys.at(-1)!] = structuredClone(value);
  }
  return state;
}

const stateOf = (c: TableCase) =>
  c.state === "session" ? edited(edited({}, table.documents.session.edit), c.edit) : edited(structuredClone(c.state) as Record<string, unknown>, c.edit);
const longShow = Object.fromEntries(Array.from({ length: 2000 }, (_, i) => [`cue-${i}`, i % 3 === 0 ? "complete" : "ready"]));
const cases = [
  ...table.cases.filter((c) => c.family === "session").map((c) => ({ ...c, state: stateOf(c) })),
  ...[
    ["setCueStandbyState", [["cue-3", "cue-4", "new"], "standby"]],
    ["deleteCueStandbyStates", [["cue-3", "cue-5", "absent"]]],
    ["setSelectedCuesPerformance", [["cue-4"], "__default__"]],
  ].map(([transform, args]) => ({
    title: `${transform as string} on a long show`,
    family: "session",
    transform: transform as string,
    state: { cueStandbyStates: longShow, selectedCuesPerformanceByUsername: { __default__: ["cue-1"] }, root: { timers: {} } },
    args: args as unknown[],
  })),
  {
    title: "a selection of the older form kept for the default user",
    family: "session",
    transform: "setSelectedCuesPerformance",
    state: { selectedCuesEdit: ["cue-1"], selectedCuesPerformance: ["cue-2"] },
    args: [["cue-3"], "ann"],
  },
];

// The library's whole answer written back member by member: what any transform must come to.
function wholeSession(shared: SharedLibrary, state: unknown, name: string, args: unknown[]): Record<string, unknown> {
  const answer = shared.applySessionTransform(name, structuredClone(state), args) as Record<string, unknown>;
  const session = structuredClone(state) as Record<string, unknown>;
  for (const member of SESSION_MEMBERS) {
    if (answer[member] === undefined || answer[member] === null) delete session[member];
    else session[member] = answer[member];
  }
  return session;
}

const ready = wasmModuleExists("orvelle_common_wasm");

describe.skipIf(!ready)("session transforms on the part of the session they reach", () => {
  let shared: SharedLibrary;
  beforeAll(async () => {
    shared = sharedLibraryOf(await loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });

  it.each(cases.map((c) => [c.title, c] as const))("%s", (_title, c) => {
    let expected: Record<string, unknown> | undefined;
    try {
      expected = wholeSession(shared, c.state, c.transform, c.args);
    } catch {
      expected = undefined;
    }
    const session = structuredClone(c.state) as SessionState;
    if (!expected) {
      expect(() => applySessionTransform(shared, session, c.transform, c.args)).toThrow();
      return;
    }
    applySessionTransform(shared, session, c.transform, c.args);
    for (const member of SESSION_MEMBERS) expect((session as Record<string, unknown>)[member], member).toEqual(expected[member]);
  });
});

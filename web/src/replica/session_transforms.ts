// Applies a shared-library session transform to a session draft: the
// library computes the whole new session, and only the members that really
// changed are written back, so untouched parts make no operations.
import { deepEqual, isObject } from "./json";
import { plainOf } from "./mirror/draft";
import type { SharedLibrary } from "./shared_library";
import type { SessionState } from "./types";

export const SESSION_MEMBERS = [
  "selectedCuesEditByUsername",
  "selectedCuesPerformanceByUsername",
  "cueStandbyStates",
  "root",
] as const;

export function applySessionTransform(
  shared: SharedLibrary,
  draft: SessionState,
  name: string,
  args: unknown[],
): void {
  const result = shared.applySessionTransform(name, draft, args);
  const next = isObject(result) ? result : {};
  const target = draft as Record<string, unknown>;
  for (const member of SESSION_MEMBERS) {
    const value = next[member];
    if (value === undefined || value === null) delete target[member];
    else if (!deepEqual(plainOf(target[member]), value)) target[member] = value;
  }
}

// Whether the user has both selection entries (else the ensuring transform runs).
export function hasSelectionEntries(session: SessionState, userKey: string): boolean {
  const edit = session.selectedCuesEditByUsername;
  const performance = session.selectedCuesPerformanceByUsername;
  return isObject(edit) && Object.hasOwn(edit, userKey) && isObject(performance) && Object.hasOwn(performance, userKey);
}

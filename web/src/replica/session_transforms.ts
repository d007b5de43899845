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

type SessionMember = (typeof SESSION_MEMBERS)[number];

// What a transform reads and writes, where that is less than the whole
// session: its members, the older top-level names it reads beside them, and
// for a member keyed by cue the cue ids of the arguments it touches. The
// library is given only that, so that a GO on a long show costs what it
// changes rather than the session's size.
interface Reach {
  members: readonly SessionMember[];
  legacy?: readonly string[];
  cueIds?: (args: unknown[]) => readonly string[] | undefined;
}

const stringList = (value: unknown) =>
  Array.isArray(value) && value.every((element) => typeof element === "string") ? (value as string[]) : undefined;

const STANDBY_ENTRIES: Reach = { members: ["cueStandbyStates"], cueIds: (args) => stringList(args[0]) };
const SELECTIONS: Reach = {
  members: ["selectedCuesEditByUsername", "selectedCuesPerformanceByUsername"],
  legacy: ["selectedCuesEdit", "selectedCuesPerformance"],
};
const REACH: Readonly<Record<string, Reach>> = {
  setCueStandbyState: STANDBY_ENTRIES,
  deleteCueStandbyStates: STANDBY_ENTRIES,
  setSelectedCuesEdit: SELECTIONS,
  setSelectedCuesPerformance: SELECTIONS,
  toggleSelectCueEdit: SELECTIONS,
  toggleSelectCuePerformance: SELECTIONS,
  deselectCuesEdit: SELECTIONS,
  deselectCuesPerformance: SELECTIONS,
  deselectAllCuesExceptEdit: SELECTIONS,
  deselectAllCuesExceptPerformance: SELECTIONS,
};

export function applySessionTransform(
  shared: SharedLibrary,
  draft: SessionState,
  name: string,
  args: unknown[],
): void {
  const target = draft as Record<string, unknown>;
  const reach = REACH[name];
  const cueIds = reach?.cueIds?.(args);
  if (reach && cueIds && reach.members.every((member) => target[member] == null || isObject(target[member]))) {
    applyToEntries(shared, target, name, args, reach.members, cueIds);
  } else if (reach && !reach.cueIds) {
    applyToMembers(shared, target, name, args, reach);
  } else {
    const result = shared.applySessionTransform(name, draft, args);
    writeMembers(target, isObject(result) ? result : {}, SESSION_MEMBERS);
  }
}

// Only the members' entries of `cueIds` go to the library, and each comes back on its own.
function applyToEntries(
  shared: SharedLibrary,
  target: Record<string, unknown>,
  name: string,
  args: unknown[],
  members: readonly SessionMember[],
  cueIds: readonly string[],
): void {
  const given: Record<string, unknown> = {};
  for (const member of members) {
    const entries = target[member];
    if (!isObject(entries)) continue;
    const picked: Record<string, unknown> = {};
    for (const id of cueIds) if (Object.hasOwn(entries, id)) picked[id] = plainOf(entries[id]);
    given[member] = picked;
  }
  const result = shared.applySessionTransform(name, given, args);
  const next = isObject(result) ? result : {};
  for (const member of members) {
    const answered = next[member];
    if (!isObject(answered)) continue;
    if (!isObject(target[member])) target[member] = {};
    const entries = target[member] as Record<string, unknown>;
    for (const id of cueIds) {
      if (!Object.hasOwn(answered, id)) delete entries[id];
      else if (!deepEqual(plainOf(entries[id]), answered[id])) entries[id] = answered[id];
    }
  }
}

// Only the members (and the older names read beside them) go to the library.
function applyToMembers(shared: SharedLibrary, target: Record<string, unknown>, name: string, args: unknown[], reach: Reach): void {
  const given: Record<string, unknown> = {};
  for (const key of [...reach.members, ...(reach.legacy ?? [])]) {
    if (target[key] !== undefined) given[key] = plainOf(target[key]);
  }
  const result = shared.applySessionTransform(name, given, args);
  writeMembers(target, isObject(result) ? result : {}, reach.members);
}

function writeMembers(target: Record<string, unknown>, next: Record<string, unknown>, members: readonly SessionMember[]): void {
  for (const member of members) {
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

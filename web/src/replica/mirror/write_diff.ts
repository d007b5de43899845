// Writes the difference between two plain states into a document: only
// what changed becomes operations, so concurrent edits of other members
// survive the merge. Members that readers see only as defaults are written
// when, and only when, a change touches them.
import type { ContainerKind, ReplicaDoc, ReplicaList, ReplicaMap, ReplicaScalar, ReplicaValue } from "../crdt_port";
import { deepEqual, isObject } from "../json";
import type { DraftNode } from "./draft";

// Deeper states than the library accepts are refused before writing anything of them.
const MAX_DEPTH = 128;
// Above this many cells the changed middle of a list is rebuilt instead of matched.
const MAX_MATCH_CELLS = 250_000;

export class StateWriteError extends Error {}

const isMap = (value: ReplicaValue | undefined): value is ReplicaMap =>
  typeof value === "object" && value !== null && (value as { kind?: unknown }).kind === "map";
const isList = (value: ReplicaValue | undefined): value is ReplicaList =>
  typeof value === "object" && value !== null && (value as { kind?: unknown }).kind === "list";

function scalar(value: unknown): ReplicaScalar {
  if (typeof value === "number") return Number.isFinite(value) ? value : null;
  if (typeof value === "string" || typeof value === "boolean") return value;
  return null;
}

function checkDepth(depth: number): void {
  if (depth > MAX_DEPTH) throw new StateWriteError("The state is nested too deeply to store");
}

function fillMap(map: ReplicaMap, value: Record<string, unknown>, depth: number): void {
  checkDepth(depth);
  for (const [key, item] of Object.entries(value)) {
    if (item !== undefined) setFresh(map, key, item, depth);
  }
}

function fillList(list: ReplicaList, items: readonly unknown[], at: number, depth: number): void {
  checkDepth(depth);
  items.forEach((item, offset) => insertFresh(list, at + offset, item, depth));
}

function setFresh(map: ReplicaMap, key: string, item: unknown, depth: number): void {
  if (Array.isArray(item)) fillList(map.setContainer(key, "list"), item, 0, depth + 1);
  else if (isObject(item)) fillMap(map.setContainer(key, "map"), item, depth + 1);
  else map.set(key, scalar(item));
}

function insertFresh(list: ReplicaList, index: number, item: unknown, depth: number): void {
  if (Array.isArray(item)) fillList(list.insertContainer(index, "list"), item, 0, depth + 1);
  else if (isObject(item)) fillMap(list.insertContainer(index, "map"), item, depth + 1);
  else list.insert(index, scalar(item));
}

export function writeMapDiff(map: ReplicaMap, before: unknown, after: Record<string, unknown>, depth = 0): void {
  checkDepth(depth);
  const old = isObject(before) ? before : {};
  for (const key of map.keys()) if (after[key] === undefined) map.delete(key);
  for (const [key, next] of Object.entries(after)) {
    if (next === undefined || deepEqual(old[key], next)) continue;
    const entry = map.get(key);
    if (Array.isArray(next) && isList(entry)) writeListDiff(entry, old[key], next, depth + 1);
    else if (isObject(next) && isMap(entry)) writeMapDiff(entry, old[key], next, depth + 1);
    else setFresh(map, key, next, depth);
  }
}

// Records are matched by their "id" when they have one, other items by value.
function matchKey(item: unknown): string {
  if (isObject(item) && typeof item.id === "string") return `#${item.id}`;
  return JSON.stringify(item) ?? "undefined";
}

type Step = { op: "keep"; before: number; after: number } | { op: "delete" } | { op: "insert"; after: number };

// An edit script from `before` to `after`: common ends, then the longest
// common subsequence of the middle (or the whole middle replaced when large).
function editScript(before: readonly unknown[], after: readonly unknown[]): Step[] {
  const a = before.map(matchKey);
  const b = after.map(matchKey);
  let start = 0;
  while (start < a.length && start < b.length && a[start] === b[start]) start++;
  let endA = a.length;
  let endB = b.length;
  while (endA > start && endB > start && a[endA - 1] === b[endB - 1]) {
    endA--;
    endB--;
  }
  const steps: Step[] = [];
  for (let i = 0; i < start; i++) steps.push({ op: "keep", before: i, after: i });
  const n = endA - start;
  const m = endB - start;
  if (n * m > MAX_MATCH_CELLS) {
    for (let i = 0; i < n; i++) steps.push({ op: "delete" });
    for (let j = 0; j < m; j++) steps.push({ op: "insert", after: start + j });
  } else {
    const width = m + 1;
    const table = new Int32Array((n + 1) * width);
    for (let i = n - 1; i >= 0; i--) {
      for (let j = m - 1; j >= 0; j--) {
        table[i * width + j] =
          a[start + i] === b[start + j]
            ? table[(i + 1) * width + j + 1]! + 1
            : Math.max(table[(i + 1) * width + j]!, table[i * width + j + 1]!);
      }
    }
    let i = 0;
    let j = 0;
    while (i < n || j < m) {
      if (i < n && j < m && a[start + i] === b[start + j]) {
        steps.push({ op: "keep", before: start + i, after: start + j });
        i++;
        j++;
      } else if (j < m && (i === n || table[i * width + j + 1]! >= table[(i + 1) * width + j]!)) {
        steps.push({ op: "insert", after: start + j });
        j++;
      } else {
        steps.push({ op: "delete" });
        i++;
      }
    }
  }
  for (let k = 0; k < a.length - endA; k++) steps.push({ op: "keep", before: endA + k, after: endB + k });
  return steps;
}

// What became of a list's elements, one entry per element of the result:
// the index in `before` of an element the document kept as it was, or
// undefined for one that was written (inserted, or changed in place).
export type ListOutcome = (number | undefined)[];

export function writeListDiff(list: ReplicaList, before: unknown, after: readonly unknown[], depth = 0): ListOutcome {
  checkDepth(depth);
  const old = Array.isArray(before) ? before : [];
  const outcome: ListOutcome = [];
  if (list.length !== old.length) {
    // The document does not hold what the state showed: rebuild the list.
    if (list.length > 0) list.delete(0, list.length);
    fillList(list, after, 0, depth);
    outcome.length = after.length;
    return outcome;
  }
  let position = 0;
  for (const step of editScript(old, after)) {
    if (step.op === "delete") {
      list.delete(position, 1);
      continue;
    }
    if (step.op === "insert") {
      insertFresh(list, position++, after[step.after], depth);
      outcome.push(undefined);
      continue;
    }
    const next = after[step.after];
    const prev = old[step.before];
    if (deepEqual(prev, next)) outcome.push(step.before);
    else {
      outcome.push(undefined);
      const element = list.get(position);
      if (Array.isArray(next) && isList(element)) writeListDiff(element, prev, next, depth + 1);
      else if (isObject(next) && isMap(element)) writeMapDiff(element, prev, next, depth + 1);
      else {
        list.delete(position, 1);
        insertFresh(list, position, next, depth);
      }
    }
    position++;
  }
  return outcome;
}

// The outcomes of the list roots that a write rewrote through their edit
// script, by root name (the document reports such a root as written whole).
export type RootOutcomes = Map<string, ListOutcome>;

// Brings the document's roots from `before` to `after` (each top-level
// member a root: arrays are lists, objects maps). A member dropped from
// `after` deletes its root.
export function writeRootsDiff(doc: ReplicaDoc, before: Record<string, unknown>, after: Record<string, unknown>): RootOutcomes {
  const present = new Map(doc.roots().map((root) => [root.name, root.kind]));
  const outcomes: RootOutcomes = new Map();
  for (const [name, kind] of present) {
    if (after[name] === undefined && before[name] !== undefined) doc.deleteRoot(name, kind);
  }
  for (const [name, next] of Object.entries(after)) writeRoot(doc, present, outcomes, name, before[name], next);
  return outcomes;
}

// Brings the document's roots from a draft's base to what the change made
// of it, looking only where the draft was written: the roots it set or
// deleted are compared whole, the roots written under only along the
// written paths. The same operations as `writeRootsDiff` on the two states.
export function writeDraftDiff(doc: ReplicaDoc, root: DraftNode): RootOutcomes {
  const outcomes: RootOutcomes = new Map();
  if (!root.modified) return outcomes;
  const before = root.base as Record<string, unknown>;
  const after = root.final() as Record<string, unknown>;
  const present = new Map(doc.roots().map((entry) => [entry.name, entry.kind]));
  for (const name of root.assigned) {
    const kind = present.get(name);
    if (kind !== undefined && after[name] === undefined && before[name] !== undefined) doc.deleteRoot(name, kind);
  }
  for (const name of writtenKeys(root, after)) {
    const node = root.assigned.has(name) ? undefined : root.children.get(name);
    writeRoot(doc, present, outcomes, name, before[name], after[name], node);
  }
  return outcomes;
}

// The keys of a draft's container that the change set, or wrote under, in
// the result's order (as `writeMapDiff` visits them, so a write that fails
// part way has written the same).
function writtenKeys(node: DraftNode, after: Record<string, unknown>): string[] {
  const keys = [...node.assigned].filter((key) => after[key] !== undefined);
  for (const [key, child] of node.children) if (child.modified && !node.assigned.has(key)) keys.push(key);
  if (keys.length < 2) return keys;
  const written = new Set(keys);
  return Object.keys(after).filter((key) => written.has(key));
}

// One root from `prev` to `next`; along `node`'s written paths when the
// root's value is that draft's result.
function writeRoot(
  doc: ReplicaDoc,
  present: ReadonlyMap<string, ContainerKind>,
  outcomes: RootOutcomes,
  name: string,
  prev: unknown,
  next: unknown,
  node?: DraftNode,
): void {
  if (next === undefined || (!Array.isArray(next) && !isObject(next))) return;
  const kind = Array.isArray(next) ? "list" : "map";
  const existing = present.get(name);
  if (existing === kind) {
    let outcome: ListOutcome | undefined;
    if (node === undefined && kind === "map") writeMapDiff(doc.getMap(name), prev, next as Record<string, unknown>);
    else if (node === undefined) outcome = writeListDiff(doc.getList(name), prev, next as unknown[]);
    else if (kind === "list") outcome = writeListByDraft(doc.getList(name), node, 0);
    else writeMapByDraft(doc.getMap(name), node, 0);
    if (outcome !== undefined) outcomes.set(name, outcome);
    return;
  }
  // Absent (readers saw its initial value) or of the other kind: write it whole.
  if (existing === undefined && deepEqual(prev, next)) return;
  if (existing !== undefined) doc.deleteRoot(name, existing);
  if (kind === "list") fillList(doc.createList(name), next as unknown[], 0, 0);
  else fillMap(doc.createMap(name), next as Record<string, unknown>, 0);
}

// A container of the document from a draft's base to its result, along the
// written paths. `container` is the document's map or list at the draft's place.
function writeByDraft(container: ReplicaMap | ReplicaList, node: DraftNode, depth: number): void {
  if (container.kind === "list") writeListByDraft(container, node, depth);
  else writeMapByDraft(container, node, depth);
}

// One member or element that a draft wrote under: along its own written
// paths where the document holds a container of the same kind, else whole
// (unless it reads back equal).
function writeChildByDraft(
  entry: ReplicaValue | undefined,
  prev: unknown,
  next: unknown,
  child: DraftNode,
  depth: number,
  writeWhole: () => void,
): void {
  if ((Array.isArray(next) && isList(entry)) || (isObject(next) && isMap(entry))) writeByDraft(entry, child, depth + 1);
  else if (!deepEqual(prev, next)) writeWhole();
}

function writeMapByDraft(map: ReplicaMap, node: DraftNode, depth: number): void {
  checkDepth(depth);
  const before = node.base as Record<string, unknown>;
  const after = node.final() as Record<string, unknown>;
  for (const key of node.assigned) if (after[key] === undefined && map.get(key) !== undefined) map.delete(key);
  for (const key of writtenKeys(node, after)) {
    const next = after[key];
    const child = node.assigned.has(key) ? undefined : node.children.get(key);
    if (child !== undefined) {
      writeChildByDraft(map.get(key), before[key], next, child, depth, () => setFresh(map, key, next, depth));
      continue;
    }
    if (deepEqual(before[key], next)) continue;
    const entry = map.get(key);
    if (Array.isArray(next) && isList(entry)) writeListDiff(entry, before[key], next, depth + 1);
    else if (isObject(next) && isMap(entry)) writeMapDiff(entry, before[key], next, depth + 1);
    else setFresh(map, key, next, depth);
  }
}

// The list's outcome when its own edit script rewrote it; undefined when
// only elements were written in place (the document names those).
function writeListByDraft(list: ReplicaList, node: DraftNode, depth: number): ListOutcome | undefined {
  const before = node.base as unknown[];
  const after = node.final() as unknown[];
  const written = [...node.children].filter(([, child]) => child.modified).map(([key, child]) => [Number(key), child] as const);
  // Elements moved, added or removed, or one that no longer matches itself
  // (a new id, or a changed item without one), or a document that does not
  // hold what the state showed: the list's own edit script.
  const rematched = written.some(([at]) => matchKey(before[at]) !== matchKey(after[at]));
  if (node.assigned.size > 0 || rematched || list.length !== before.length) return writeListDiff(list, before, after, depth);
  checkDepth(depth);
  for (const [at, child] of written.sort((a, b) => a[0] - b[0])) {
    const next = after[at];
    writeChildByDraft(list.get(at), before[at], next, child, depth, () => {
      list.delete(at, 1);
      insertFresh(list, at, next, depth);
    });
  }
  return undefined;
}

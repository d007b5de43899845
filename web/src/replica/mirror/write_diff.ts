// Writes the difference between two plain states into a document: only
// what changed becomes operations, so concurrent edits of other members
// survive the merge. Members that readers see only as defaults are written
// when, and only when, a change touches them.
import type { ReplicaDoc, ReplicaList, ReplicaMap, ReplicaScalar, ReplicaValue } from "../crdt_port";
import { deepEqual, isObject } from "../json";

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

export function writeListDiff(list: ReplicaList, before: unknown, after: readonly unknown[], depth = 0): void {
  checkDepth(depth);
  const old = Array.isArray(before) ? before : [];
  if (list.length !== old.length) {
    // The document does not hold what the state showed: rebuild the list.
    if (list.length > 0) list.delete(0, list.length);
    fillList(list, after, 0, depth);
    return;
  }
  let position = 0;
  for (const step of editScript(old, after)) {
    if (step.op === "delete") {
      list.delete(position, 1);
      continue;
    }
    if (step.op === "insert") {
      insertFresh(list, position++, after[step.after], depth);
      continue;
    }
    const next = after[step.after];
    const prev = old[step.before];
    if (!deepEqual(prev, next)) {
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
}

// Brings the document's roots from `before` to `after` (each top-level
// member a root: arrays are lists, objects maps). A member dropped from
// `after` deletes its root.
export function writeRootsDiff(doc: ReplicaDoc, before: Record<string, unknown>, after: Record<string, unknown>): void {
  const present = new Map(doc.roots().map((root) => [root.name, root.kind]));
  for (const [name, kind] of present) {
    if (after[name] === undefined && before[name] !== undefined) doc.deleteRoot(name, kind);
  }
  for (const [name, next] of Object.entries(after)) {
    if (next === undefined || (!Array.isArray(next) && !isObject(next))) continue;
    const kind = Array.isArray(next) ? "list" : "map";
    const existing = present.get(name);
    if (existing === kind) {
      if (kind === "list") writeListDiff(doc.getList(name), before[name], next as unknown[]);
      else writeMapDiff(doc.getMap(name), before[name], next as Record<string, unknown>);
      continue;
    }
    // Absent (readers saw its initial value) or of the other kind: write it whole.
    if (existing === undefined && deepEqual(before[name], next)) continue;
    if (existing !== undefined) doc.deleteRoot(name, existing);
    if (kind === "list") fillList(doc.createList(name), next as unknown[], 0, 0);
    else fillMap(doc.createMap(name), next as Record<string, unknown>, 0);
  }
}

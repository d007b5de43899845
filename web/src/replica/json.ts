// Plain JSON values as the replica's mirrors hold them, with the few deep
// operations the mirrors and actions need.

export type JsonPrimitive = null | boolean | number | string;
export type Json = JsonPrimitive | Json[] | JsonObject;
export interface JsonObject {
  [key: string]: Json;
}

export function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

export function isFiniteNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

// Same kind, same keys, equal values; arrays element by element. Members
// holding undefined count as absent, as in JSON.
export function deepEqual(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null) return false;
  if (Array.isArray(a)) {
    if (!Array.isArray(b) || a.length !== b.length) return false;
    for (let i = 0; i < a.length; i++) if (!deepEqual(a[i], b[i])) return false;
    return true;
  }
  if (Array.isArray(b)) return false;
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  let count = 0;
  for (const key in left) {
    const value = left[key];
    if (value === undefined) continue;
    count++;
    if (!deepEqual(value, right[key])) return false;
  }
  for (const key in right) if (right[key] !== undefined) count--;
  return count === 0;
}

// A deep copy of plain data (undefined members are dropped, as JSON drops them).
export function deepClone<T>(value: T): T {
  if (Array.isArray(value)) return value.map((item) => deepClone(item) as unknown) as T;
  if (isObject(value)) {
    const out: Record<string, unknown> = {};
    for (const [key, item] of Object.entries(value)) if (item !== undefined) out[key] = deepClone(item);
    return out as T;
  }
  return value;
}

// `next`, but with every subtree that deep-equals the one at the same place in
// `prev` replaced by prev's, so unchanged parts keep their identity. `next`
// is taken over: its containers are reused.
export function shareStructure<T>(prev: unknown, next: T): T {
  if (prev === next || typeof next !== "object" || next === null || typeof prev !== "object" || prev === null) {
    return deepEqual(prev, next) ? (prev as T) : next;
  }
  if (Array.isArray(next)) {
    if (!Array.isArray(prev)) return next;
    let same = prev.length === next.length;
    for (let i = 0; i < next.length; i++) {
      const shared = shareStructure(prev[i], next[i]);
      if (shared !== prev[i]) same = false;
      next[i] = shared;
    }
    return (same ? prev : next) as T;
  }
  if (Array.isArray(prev)) return next;
  const before = prev as Record<string, unknown>;
  const after = next as Record<string, unknown>;
  let same = true;
  let count = 0;
  for (const key in after) {
    count++;
    const shared = shareStructure(before[key], after[key]);
    if (shared !== before[key] || !Object.hasOwn(before, key)) same = false;
    after[key] = shared;
  }
  for (const _key in before) count--;
  return (same && count === 0 ? prev : next) as T;
}

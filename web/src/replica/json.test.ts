import { describe, expect, it } from "vitest";

import { deepEqual, shareStructure } from "./json";

describe("plain JSON values", () => {
  it.each([
    { a: { x: 1, y: undefined }, b: { x: 1 }, equal: true },
    { a: { x: 1 }, b: { x: 1, y: 2 }, equal: false },
    { a: { x: 1, y: 2 }, b: { x: 1, z: 2 }, equal: false },
    { a: [1, [2, { z: null }]], b: [1, [2, { z: null }]], equal: true },
    { a: [], b: {}, equal: false },
    { a: null, b: {}, equal: false },
    { a: 0, b: -0, equal: true },
    { a: "1", b: 1, equal: false },
  ])("$a and $b are equal: $equal", ({ a, b, equal }) => {
    expect(deepEqual(a, b)).toBe(equal);
    expect(deepEqual(b, a)).toBe(equal);
  });

  it("shares every unchanged subtree and only those", () => {
    const prev = { keep: { deep: [1, { x: 2 }] }, change: { a: 1, b: { c: 1 } }, list: [{ id: 1 }, { id: 2 }] };
    const next = structuredClone(prev);
    next.change.a = 2;
    next.list.pop();
    const shared = shareStructure(prev, next);
    expect(shared).toEqual(next);
    expect(shared.keep).toBe(prev.keep);
    expect(shared.change).not.toBe(prev.change);
    expect(shared.change.b).toBe(prev.change.b);
    expect(shared.list).not.toBe(prev.list);
    expect(shared.list[0]).toBe(prev.list[0]);
    expect(shareStructure(prev, structuredClone(prev))).toBe(prev);
  });
});

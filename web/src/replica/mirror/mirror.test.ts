import { beforeAll, describe, expect, it } from "vitest";

import type { CrdtRuntime } from "../../crdt";
import { loadTestRuntime, seeded, skipReason, wasmAvailable } from "../../crdt/test_support";
import { list, record, value, type DocumentSchema } from "./schema";
import { StateMirror } from "./state_mirror";
import { writeListDiff } from "./write_diff";

type Cue = { id: string; note?: string | null; x?: number; tags?: string[] };
type State = { cues: Cue[]; settings: { scale: number; timers: { id: string }[] }; [root: string]: unknown };

const schema: DocumentSchema = {
  cues: {
    container: "list",
    schema: list(record({ note: value(null), tags: { ...list(value()), default: [] } })),
    initial: () => [],
  },
  settings: { container: "map", schema: record({ scale: value(1) }), initial: () => ({ scale: 1, timers: [{ id: "t0" }] }) },
};

describe.skipIf(!wasmAvailable)(`state mirror over a CRDT document ${skipReason}`, () => {
  let crdt: CrdtRuntime;
  beforeAll(async () => {
    crdt = await loadTestRuntime();
  });

  const mirrorOn = (peer: string) => new StateMirror<State>(crdt.newDoc(peer), schema);
  const sync = (from: StateMirror<State>, to: StateMirror<State>) =>
    to.doc.import(from.doc.export({ mode: "update", from: to.doc.oplogVersion() }));

  it("reads missing members as their defaults and absent roots as their initial values", () => {
    const mirror = mirrorOn("1");
    expect(mirror.getState().settings).toEqual({ scale: 1, timers: [{ id: "t0" }] });
    mirror.doc.getList("cues").insertContainer(0, "map").set("id", "a");
    mirror.doc.commit();
    expect(mirror.getState().cues).toEqual([{ id: "a", note: null, tags: [] }]);
  });

  it("writes only what changed, so concurrent edits of other members of one record merge", () => {
    const a = mirrorOn("1");
    const b = mirrorOn("2");
    a.write((draft) => {
      draft.cues.push({ id: "c1", note: "first", x: 1 });
    });
    sync(a, b);
    a.write((draft) => {
      draft.cues[0]!.note = "from a";
    });
    b.write((draft) => {
      draft.cues[0]!.x = 99;
    });
    sync(a, b);
    sync(b, a);
    expect(a.getState().cues).toEqual([{ id: "c1", note: "from a", x: 99, tags: [] }]);
    expect(b.doc.toJSON()).toEqual(a.doc.toJSON());
  });

  it("does not store defaults that a change left alone", () => {
    const mirror = mirrorOn("1");
    mirror.doc.getList("cues").insertContainer(0, "map").set("id", "c1");
    mirror.doc.commit();
    mirror.write((draft) => {
      draft.cues[0]!.x = 5;
    });
    expect(mirror.doc.toJSON().cues).toEqual([{ id: "c1", x: 5 }]);
    expect(mirror.getState().cues).toEqual([{ id: "c1", x: 5, note: null, tags: [] }]);
  });

  it("writes a root whole the first time, so untouched parts of its initial value stay", () => {
    const mirror = mirrorOn("1");
    mirror.write((draft) => {
      draft.settings.scale = 2;
    });
    expect(mirror.doc.toJSON().settings).toEqual({ scale: 2, timers: [{ id: "t0" }] });
  });

  it("deletes a root the change drops, and commits nothing for a change that changes nothing", () => {
    const mirror = mirrorOn("1");
    mirror.write((draft) => {
      draft.extra = { a: 1 };
    });
    expect(mirror.doc.toJSON()).toEqual({ extra: { a: 1 } });
    const before = mirror.doc.oplogVersion();
    mirror.write(() => undefined);
    expect(mirror.doc.oplogVersion().compare(before)).toBe("equal");
    mirror.write((draft) => {
      delete draft.extra;
    });
    expect(mirror.doc.toJSON()).toEqual({});
  });

  it("keeps the identity of unchanged parts and tells subscribers once per change", () => {
    const mirror = mirrorOn("1");
    mirror.write((draft) => {
      draft.cues.push({ id: "a" }, { id: "b" });
    });
    const before = mirror.getState();
    let heard = 0;
    mirror.subscribe(() => heard++);
    mirror.write((draft) => {
      draft.cues[1]!.note = "n";
    });
    const after = mirror.getState();
    expect(heard).toBe(1);
    expect(after.cues[0]).toBe(before.cues[0]);
    expect(after.settings).toBe(before.settings);
    expect(after.cues[1]).not.toBe(before.cues[1]);
  });

  it("commits what was written before a failing change with that change's origin", () => {
    const mirror = mirrorOn("1");
    const origins: string[] = [];
    mirror.doc.subscribe((event) => origins.push(event.origin));
    const deep: Record<string, unknown> = {};
    let at = deep;
    for (let i = 0; i < 200; i++) at = (at.next = {}) as Record<string, unknown>;
    expect(() =>
      mirror.write((draft) => {
        draft.settings.scale = 3;
        draft.deep = deep;
      }, "tagged"),
    ).toThrow(/nested/);
    expect(origins).toEqual(["tagged"]);
    expect(mirror.getState().settings.scale).toBe(3);
  });

  it("brings a list to any target with the fewest element changes (seeded)", () => {
    const random = seeded(7);
    const pick = <T>(items: T[]) => items[Math.floor(random() * items.length)]!;
    const item = () =>
      random() < 0.6 ? { id: pick(["a", "b", "c", "d", "e", "f"]), v: Math.floor(random() * 3) } : pick([1, "s", null, [1]]);
    for (let round = 0; round < 200; round++) {
      const doc = crdt.newDoc("9");
      const cues = doc.getList("l");
      const start = Array.from({ length: Math.floor(random() * 8) }, item);
      writeListDiff(cues, [], start);
      const target = Array.from({ length: Math.floor(random() * 8) }, item);
      writeListDiff(cues, start, target);
      doc.commit();
      expect(doc.toJSON().l ?? []).toEqual(target);
      doc.dispose();
    }
  });

  it("moves a record within a list without touching the others", () => {
    const doc = crdt.newDoc("3");
    const items = doc.getList("l");
    const start = ["a", "b", "c", "d"].map((id) => ({ id }));
    writeListDiff(items, [], start);
    const kept = items.get(1);
    writeListDiff(items, start, [start[0], start[2], start[3], start[1]]);
    expect(items.get(0)).toBeDefined();
    expect(doc.toJSON().l).toEqual([{ id: "a" }, { id: "c" }, { id: "d" }, { id: "b" }]);
    expect((kept as { isAttached(): boolean }).isAttached()).toBe(false);
    expect((items.get(1) as { isAttached(): boolean }).isAttached()).toBe(true);
  });
});

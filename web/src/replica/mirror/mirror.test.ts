import { beforeAll, describe, expect, it, vi } from "vitest";

import type { CrdtRuntime } from "../../crdt";
import { loadTestRuntime, seeded, skipReason, wasmAvailable } from "../../crdt/test_support";
import { documentState, list, record, value, type DocumentSchema } from "./schema";
import { StateMirror } from "./state_mirror";
import { deepClone } from "../json";
import { writeListDiff, writeRootsDiff } from "./write_diff";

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

  // A mirror reads again only what a change wrote under (a root, or a few
  // elements of a list root); whatever the change, its state must equal a
  // full read, on the writing side and on the importing side.
  it("refreshes from what a change touched to the state a full read gives", () => {
    const cases: { what: string; edit: (mirror: StateMirror<State>) => void; elementsOnly?: boolean }[] = [
      { what: "one cue's member", edit: (m) => m.write((d) => void (d.cues[1]!.note = "n")), elementsOnly: true },
      { what: "a list inside a cue", edit: (m) => m.write((d) => void d.cues[2]!.tags!.push("t")), elementsOnly: true },
      {
        what: "two cues, one member of the wrong kind",
        edit: (m) =>
          m.write((d) => {
            d.cues[0]!.x = 4;
            (d.cues[2] as Record<string, unknown>).tags = "not a list";
          }),
        elementsOnly: true,
      },
      { what: "a cue inserted", edit: (m) => m.write((d) => void d.cues.splice(1, 0, { id: "new" })) },
      { what: "a cue deleted", edit: (m) => m.write((d) => void d.cues.splice(0, 1)) },
      { what: "a map root's member", edit: (m) => m.write((d) => void (d.settings.scale = 5)) },
      { what: "a root the schema does not know", edit: (m) => m.write((d) => void (d.extra = { a: [1] })) },
      {
        what: "a known and an unknown root deleted",
        edit: (m) => {
          m.doc.deleteRoot("cues", "list");
          m.doc.deleteRoot("other", "map");
          m.doc.commit();
        },
      },
    ];
    for (const { what, edit, elementsOnly } of cases) {
      const a = mirrorOn("1");
      const b = mirrorOn("2");
      a.write((draft) => {
        draft.cues.push({ id: "c0" }, { id: "c1", note: "x" }, { id: "c2", tags: ["a"] });
        draft.settings.scale = 2;
        draft.other = { kept: true };
      });
      sync(a, b);
      const before = b.getState();
      const fullReads = vi.spyOn(b.doc, "toJSON");
      edit(a);
      sync(a, b);
      for (const mirror of [a, b]) {
        expect(mirror.getState(), what).toEqual(documentState(schema, mirror.doc.toJSON()));
      }
      const after = b.getState();
      expect(after, what).not.toBe(before);
      if (elementsOnly) {
        // Only the written elements are new; the rest keep their identity and nothing else is read.
        expect(fullReads, what).toHaveBeenCalledTimes(1); // the check above
        expect(after.settings, what).toBe(before.settings);
        expect(after.cues.filter((cue, i) => cue === before.cues[i]).length, what).toBeGreaterThan(0);
      }
    }
  });

  it("after its own insert, move or removal reads back only the elements it wrote", () => {
    const edits: { what: string; change: (draft: State) => void; kept: string[] }[] = [
      { what: "an insert", change: (d) => void d.cues.splice(1, 0, { id: "new" }), kept: ["c0", "c1", "c2"] },
      { what: "a move with an edit", change: (d) => void d.cues.push({ ...d.cues.shift()!, note: "moved" }), kept: ["c1", "c2"] },
      { what: "a removal", change: (d) => void (d.cues = d.cues.filter((cue) => cue.id !== "c1")), kept: ["c0", "c2"] },
    ];
    for (const { what, change, kept } of edits) {
      const mirror = mirrorOn("1");
      mirror.write((draft) => void draft.cues.push({ id: "c0" }, { id: "c1", note: "x" }, { id: "c2", tags: ["a"] }));
      const before = mirror.getState();
      const members = before.cues.map((cue) => ({ ...cue }));
      const fullReads = vi.spyOn(mirror.doc, "toJSON");
      mirror.write(change);
      expect(fullReads, what).not.toHaveBeenCalled();
      // The earlier state is left as it was, member by member.
      before.cues.forEach((cue, i) => Object.entries(members[i]!).forEach(([key, value]) => expect(cue[key as keyof Cue]).toBe(value)));
      expect(mirror.getState(), what).toEqual(documentState(schema, mirror.doc.toJSON()));
      const same = mirror.getState().cues.filter((cue) => before.cues.includes(cue));
      expect(same.map((cue) => cue.id), what).toEqual(kept);
    }
  });

  it("keeps both sides equal to a full read through concurrent edits of different cues", () => {
    const a = mirrorOn("1");
    const b = mirrorOn("2");
    a.write((draft) => void draft.cues.push({ id: "c0" }, { id: "c1" }, { id: "c2" }));
    sync(a, b);
    a.write((draft) => void (draft.cues[2]!.note = "from a"));
    b.write((draft) => void draft.cues.splice(0, 1));
    b.write((draft) => void (draft.cues[0]!.x = 1));
    sync(a, b);
    sync(b, a);
    for (const mirror of [a, b]) expect(mirror.getState()).toEqual(documentState(schema, mirror.doc.toJSON()));
    expect(a.getState().cues).toEqual(b.getState().cues);
    expect(a.getState().cues.map((cue) => [cue.id, cue.note, cue.x])).toEqual([
      ["c1", null, 1],
      ["c2", "from a", undefined],
    ]);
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

  // A write looks only where its draft was written; it must make the same
  // operations as comparing the whole state before and after, byte for byte.
  it("writes the same operations as a comparison of the whole states", () => {
    const changes: { what: string; change: (draft: State) => State | void }[] = [
      { what: "one cue's member", change: (d) => void (d.cues[1]!.note = "n") },
      { what: "a member only the defaults had", change: (d) => void d.cues[0]!.tags!.push("t") },
      { what: "a cue moved to the end", change: (d) => void d.cues.push(d.cues.shift()!) },
      { what: "a cue inserted, one edited", change: (d) => void (d.cues.splice(1, 0, { id: "new", x: 1 }), (d.cues[0]!.x = 7)) },
      { what: "cues filtered", change: (d) => void (d.cues = d.cues.filter((c) => c.id !== "c1")) },
      { what: "a member deleted, a map member set", change: (d) => void (delete d.cues[1]!.note, (d.settings.scale = 3)) },
      { what: "a record's id changed", change: (d) => void (d.settings.timers[0]!.id = "t9") },
      { what: "an item without an id edited", change: (d) => void ((d.settings.timers[1] as Record<string, unknown>).name = "y") },
      { what: "a root added, one deleted", change: (d) => void ((d.extra = { a: [1, { b: 2 }] }), delete d.other) },
      { what: "a new state returned", change: (d) => ({ ...d, cues: [...d.cues].reverse() }) },
      { what: "a value written back unchanged", change: (d) => void (d.settings.scale = 2) },
    ];
    const base = mirrorOn("1");
    base.write((draft) => {
      draft.cues.push({ id: "c0" }, { id: "c1", note: "x" }, { id: "c2", tags: ["a"] });
      draft.settings.scale = 2;
      draft.settings.timers.push({ name: "x" } as unknown as { id: string });
      draft.other = { kept: true };
    });
    const snapshot = base.doc.export({ mode: "snapshot" });
    for (const { what, change } of changes) {
      const drafted = mirrorOn("5");
      const compared = mirrorOn("5");
      drafted.doc.import(snapshot);
      compared.doc.import(snapshot);
      const from = drafted.doc.oplogVersion();
      drafted.write(change);
      const before = compared.getState();
      const copy = deepClone(before);
      writeRootsDiff(compared.doc, before, (change(copy) ?? copy) as State);
      compared.doc.commit();
      expect(drafted.doc.toJSON(), what).toEqual(compared.doc.toJSON());
      expect(drafted.doc.export({ mode: "update", from }), what).toEqual(compared.doc.export({ mode: "update", from }));
    }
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

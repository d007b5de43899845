import { describe, expect, it } from "vitest";

import { createDraft, finalValue } from "./draft";

type Cue = { id: string; note: string; position: { x: number; y: number }; tags: string[] };
type State = { cues: Cue[]; settings: { scale: number; names: Record<string, string> }; [root: string]: unknown };

const cue = (id: string, y: number): Cue => ({ id, note: "", position: { x: 0, y }, tags: [] });
const state = (): State => ({
  cues: [cue("a", 3), cue("b", 2), cue("c", 1)],
  settings: { scale: 1, names: { a: "A" } },
});

const at = (s: State, id: string) => s.cues.find((c) => c.id === id);

// Runs a change on a draft; the result is what the writer sees of it.
function draftRun(base: State, change: (draft: State) => State | void) {
  const { draft, root } = createDraft(base);
  const returned = change(draft);
  const result = (returned === undefined || returned === draft ? root.final() : finalValue(returned)) as State;
  return { root, result };
}

describe("a copy-on-write draft", () => {
  // Each change must give what it gives on a plain deep copy, leave the
  // base as it was, and share every part it did not write.
  const changes: { what: string; change: (draft: State) => State | void; untouched: (s: State) => unknown[] }[] = [
    { what: "one member of one record", change: (d) => void (d.cues.find((c) => c.id === "b")!.note = "n"), untouched: (s) => [at(s, "a"), at(s, "c"), s.settings] },
    { what: "a nested record replaced by a spread of itself", change: (d) => void (d.cues[0]!.position = { ...d.cues[0]!.position, y: 9 }), untouched: (s) => [at(s, "b"), s.settings] },
    { what: "a push into a nested list", change: (d) => void d.cues[2]!.tags.push("t"), untouched: (s) => [at(s, "a"), s.settings] },
    { what: "an element inserted with splice", change: (d) => void d.cues.splice(1, 0, cue("n", 5)), untouched: (s) => [at(s, "a"), at(s, "b"), at(s, "c"), s.settings] },
    { what: "a list sorted in place", change: (d) => void d.cues.sort((p, q) => p.position.y - q.position.y), untouched: (s) => [at(s, "a"), at(s, "b"), at(s, "c"), s.settings] },
    { what: "a list filtered into a new list", change: (d) => void (d.cues = d.cues.filter((c) => c.id !== "a")), untouched: (s) => [at(s, "b"), at(s, "c"), s.settings] },
    {
      what: "a record edited, then its list rebuilt around it",
      change: (d) => {
        const b = d.cues[1]!;
        b.note = "kept";
        d.cues = [b, ...d.cues.filter((c) => c !== b)];
      },
      untouched: (s) => [at(s, "a"), at(s, "c"), s.settings],
    },
    { what: "a member deleted", change: (d) => void delete d.settings.names.a, untouched: (s) => [s.cues] },
    { what: "a new root and Object.assign", change: (d) => void Object.assign(d.settings, { scale: 2, extra: [1] }), untouched: (s) => [s.cues, s.settings.names] },
    { what: "a new state returned that holds drafts", change: (d) => ({ ...d, cues: [...d.cues].reverse() }), untouched: (s) => [at(s, "a"), at(s, "b"), at(s, "c"), s.settings] },
    { what: "writes that put back what was there", change: (d) => { d.settings.scale = 1; d.cues[0] = d.cues[0]!; d.cues.length = 3; }, untouched: (s) => [s] },
  ];

  it.each(changes)("gives what a deep copy gives, and shares what it left alone: $what", ({ change, untouched }) => {
    const base = state();
    const pristine = structuredClone(base);
    const expected = structuredClone(base);
    const returned = change(expected);
    const { result } = draftRun(base, change);
    expect(result).toEqual(returned ?? expected);
    expect(base).toEqual(pristine);
    const before = untouched(base);
    untouched(result).forEach((part, i) => expect(part).toBe(before[i]));
  });

  it("behaves as the plain value to the language: kinds, keys, identity, text", () => {
    const { draft } = createDraft(state());
    expect(Array.isArray(draft.cues)).toBe(true);
    expect(Object.keys(draft.settings)).toEqual(["scale", "names"]);
    expect("scale" in draft.settings).toBe(true);
    expect(Object.hasOwn(draft.settings, "missing")).toBe(false);
    expect(draft.cues.find((c) => c.id === "b")).toBe(draft.cues[1]);
    expect(draft.cues.indexOf(draft.cues[2]!)).toBe(2);
    expect({ ...draft.cues[0] }).toEqual(cue("a", 3));
    draft.cues[0]!.note = "x";
    expect(JSON.parse(JSON.stringify(draft))).toEqual({ ...state(), cues: [{ ...cue("a", 3), note: "x" }, cue("b", 2), cue("c", 1)] });
    expect([...draft.cues].map((c) => c.id)).toEqual(["a", "b", "c"]);
  });

  it("tells where it was written: own slots, and children written under", () => {
    const { root } = draftRun(state(), (d) => {
      d.cues[1]!.note = "n";
      d.settings.names.z = "Z";
      void d.cues[0]!.position.x; // read only
    });
    expect([...root.assigned]).toEqual([]);
    const cues = root.children.get("cues")!;
    expect(cues.assigned.size).toBe(0);
    expect([...cues.children].filter(([, c]) => c.modified).map(([key]) => key)).toEqual(["1"]);
    expect(cues.children.get("0")!.modified).toBe(false);
    expect([...cues.children.get("1")!.assigned]).toEqual(["note"]);
    expect([...root.children.get("settings")!.children.get("names")!.assigned]).toEqual(["z"]);
  });

  it("leaves the base as it was when the change throws part way", () => {
    const base = state();
    const pristine = structuredClone(base);
    expect(() =>
      createDraft(base).draft.cues.forEach((c, i) => {
        c.note = "changed";
        if (i === 1) throw new Error("refused");
      }),
    ).toThrow("refused");
    expect(base).toEqual(pristine);
  });
});

import { describe, expect, it } from "vitest";

import {
  linkLabelAnchor,
  groupHasShownMember,
  hiddenCueColor,
  isGroupComplete,
  linkedCueGroup,
  linkModel,
  resolveArrow,
  type CategoryView,
} from "./links";

const link = (id: string, category: string, target?: string) => ({
  id,
  cueCategory: category,
  cueDestination: target === undefined ? null : { cueId: target },
});
const pageCue = (id: string, category: string) => ({
  id,
  cueCategory: category,
  cueDestination: { pagePosition: { x: 1, y: 2, page: 3 }, highlightPosition: null },
});
const categories: CategoryView[] = [
  { id: "shown", color: "red", visible: true, visibility: "visible" },
  { id: "hidden", color: "grey", visible: false, visibility: "hidden" },
  { id: "skipped", color: "blue", visible: true, visibility: "skipped" },
];
const byId = <T extends { id: string }>(cues: T[]) => new Map(cues.map((cue) => [cue.id, cue]));

describe("linked cue groups", () => {
  it.each([
    { name: "follows links both ways, transitively", start: ["b"], group: ["a", "b", "c"] },
    { name: "keeps list order whatever order the ids come in", start: ["c", "a"], group: ["a", "b", "c"] },
    { name: "drops ids that name no cue", start: ["zz"], group: [] },
    { name: "a cue without links is its own group", start: ["d"], group: ["d"] },
  ])("$name", ({ start, group }) => {
    const cues = [link("a", "shown", "b"), link("b", "shown"), link("c", "shown", "b"), link("d", "shown", "gone")];
    expect(linkedCueGroup(cues, start)).toEqual(group);
  });
});

describe("arrows through hidden cues", () => {
  it("A to hidden B to visible C: A's arrow goes to C at double width", () => {
    const cues = [link("A", "shown", "B"), link("B", "hidden", "C"), link("C", "shown")];
    const arrow = resolveArrow(cues[0]!, byId(cues), linkModel(cues, categories));
    expect(arrow).toMatchObject({ kind: "linked", targetCueId: "C", widthFactor: 2 });
  });

  it("A to hidden B with a page destination: the arrow ends there, owned by B", () => {
    const cues = [link("A", "shown", "B"), pageCue("B", "hidden")];
    const model = linkModel(cues, categories);
    expect(resolveArrow(cues[0]!, byId(cues), model)).toMatchObject({ kind: "page", ownerId: "B", widthFactor: 1 });
    expect(linkLabelAnchor(cues[0]!, byId(cues), model)).toBe("B");
    expect(linkLabelAnchor(cues[1]!, byId(cues), model)).toBe("B");
  });

  it("a cycle through hidden cues draws nothing, while the hidden cue finds the visible one", () => {
    const cues = [link("A", "shown", "B"), link("B", "hidden", "A")];
    const model = linkModel(cues, categories);
    expect(resolveArrow(cues[0]!, byId(cues), model).kind).toBe("none");
    expect(resolveArrow(cues[1]!, byId(cues), model)).toMatchObject({ kind: "linked", targetCueId: "A" });
  });

  it.each([
    { name: "a link to a missing cue", cue: link("A", "shown", "gone"), kind: "none" },
    { name: "a plain link without categories", cue: link("A", "hidden", "C"), kind: "linked", noModel: true },
    { name: "its own page destination", cue: pageCue("A", "hidden"), kind: "page" },
  ])("$name resolves to $kind", ({ cue, kind, noModel }) => {
    const cues = [cue, link("C", "hidden")];
    const model = noModel ? undefined : linkModel(cues, categories);
    expect(resolveArrow(cue, byId(cues), model).kind).toBe(kind);
  });

  it("unknown categories count as visible", () => {
    const cues = [link("A", "shown", "B"), link("B", "no-such-category")];
    expect(resolveArrow(cues[0]!, byId(cues), linkModel(cues, categories))).toMatchObject({ targetCueId: "B" });
  });
});

describe("group rules", () => {
  const cues = [link("A", "shown", "B"), link("B", "hidden"), link("C", "skipped", "B"), link("D", "hidden")];
  const model = linkModel(cues, categories);

  it("a hidden cue borrows the colour of its group's first visible member, else keeps its own", () => {
    expect(hiddenCueColor(cues[1]!, model)).toBe("red");
    expect(hiddenCueColor(cues[3]!, model)).toBe("grey");
  });

  it.each([
    { states: { A: "complete" }, complete: true },
    { states: { A: "standby" }, complete: false },
    { states: {}, complete: false },
  ])("with standby states $states the group is complete: $complete", ({ states, complete }) => {
    expect(isGroupComplete("B", model, states)).toBe(complete);
  });

  it("a group of hidden cues only is never complete", () => {
    expect(isGroupComplete("D", model, { D: "complete" })).toBe(false);
  });

  it("a group shows a member unless every member's category hides both label and arrows", () => {
    const quiet: CategoryView[] = [
      { id: "q", visible: true, settings: { hidePageLabel: true, arrowsHidden: true } },
      { id: "l", visible: true, settings: { hidePageLabel: true, arrowsHidden: false } },
    ];
    const list = [link("A", "q", "B"), link("B", "q"), link("C", "l"), link("D", "gone")];
    const m = linkModel(list, quiet);
    expect(groupHasShownMember("A", m)).toBe(false);
    expect(groupHasShownMember("C", m)).toBe(true);
    expect(groupHasShownMember("D", m)).toBe(false);
  });

  it("computes one model per pair of lists", () => {
    expect(linkModel(cues, categories)).toBe(model);
    expect(linkModel([...cues], categories)).not.toBe(model);
  });
});

// Cue links: cues joined through "cueDestination"."cueId" (in either
// direction, transitively) fire together. These rules decide the groups,
// where a cue's arrow really ends when the cue it points to is hidden, and
// which colour and anchor a hidden cue borrows.
import { linkedCueId, pageDestination } from "./destinations";
import type { Cue, CueCategory, PageDestination } from "./types";

type LinkCue = Pick<Cue, "id" | "cueCategory" | "cueDestination">;

// Every cue reachable from `ids` through links in either direction, in
// cue-list order; ids that name no cue are dropped.
export function linkedCueGroup(cues: readonly LinkCue[], ids: Iterable<string>): string[] {
  const known = new Set(cues.map((cue) => cue.id));
  const group = new Set<string>();
  for (const id of ids) if (known.has(id)) group.add(id);
  let grew = group.size > 0;
  while (grew) {
    grew = false;
    for (const cue of cues) {
      const target = linkedCueId(cue.cueDestination);
      if (target === undefined || !known.has(target)) continue;
      if (group.has(cue.id) && !group.has(target)) {
        group.add(target);
        grew = true;
      } else if (group.has(target) && !group.has(cue.id)) {
        group.add(cue.id);
        grew = true;
      }
    }
  }
  return cues.filter((cue) => group.has(cue.id)).map((cue) => cue.id);
}

export interface CategoryView {
  id: string;
  color?: string;
  visible: boolean;
  visibility?: string;
  settings?: Partial<CueCategory["settings"]>;
}

export interface LinkModel {
  // The ids of each cue's group (itself included), in list order.
  groupOf(cueId: string): readonly string[];
  firstVisibleMember(cueId: string): string | undefined;
  groupHasVisibleMember(cueId: string): boolean;
  // Unknown categories count as visible.
  categoryVisible(categoryId: string): boolean;
  cue(cueId: string): LinkCue | undefined;
  category(categoryId: string): CategoryView | undefined;
}

const modelCache = new WeakMap<readonly LinkCue[], WeakMap<readonly CategoryView[], LinkModel>>();

// Computed once per pair of lists (by identity).
export function linkModel(cues: readonly LinkCue[], categories: readonly CategoryView[]): LinkModel {
  let byCategories = modelCache.get(cues);
  if (!byCategories) {
    byCategories = new WeakMap();
    modelCache.set(cues, byCategories);
  }
  let model = byCategories.get(categories);
  if (!model) {
    model = buildLinkModel(cues, categories);
    byCategories.set(categories, model);
  }
  return model;
}

function buildLinkModel(cues: readonly LinkCue[], categories: readonly CategoryView[]): LinkModel {
  const cueById = new Map(cues.map((cue) => [cue.id, cue]));
  const categoryById = new Map(categories.map((category) => [category.id, category]));
  const categoryVisible = (id: string) => categoryById.get(id)?.visible ?? true;

  // Union-find over the links, then groups in list order.
  const parent = new Map<string, string>(cues.map((cue) => [cue.id, cue.id]));
  const find = (id: string): string => {
    let rootId = id;
    while (parent.get(rootId) !== rootId) rootId = parent.get(rootId)!;
    parent.set(id, rootId);
    return rootId;
  };
  for (const cue of cues) {
    const target = linkedCueId(cue.cueDestination);
    if (target !== undefined && cueById.has(target)) parent.set(find(cue.id), find(target));
  }
  const groups = new Map<string, string[]>();
  for (const cue of cues) {
    const rootId = find(cue.id);
    const group = groups.get(rootId) ?? [];
    group.push(cue.id);
    groups.set(rootId, group);
  }
  const groupOf = (id: string): readonly string[] => (cueById.has(id) ? groups.get(find(id))! : []);
  const firstVisibleMember = (id: string) =>
    groupOf(id).find((member) => categoryVisible(cueById.get(member)!.cueCategory));

  return {
    groupOf,
    firstVisibleMember,
    groupHasVisibleMember: (id) => firstVisibleMember(id) !== undefined,
    categoryVisible,
    cue: (id) => cueById.get(id),
    category: (id) => categoryById.get(id),
  };
}

export type ArrowKind = "page" | "linked" | "none";

export interface ResolvedArrow {
  kind: ArrowKind;
  // The cue whose destination the arrow ends at ("page"): the cue itself or a hidden cue it links to.
  ownerId?: string;
  destination?: PageDestination;
  // The cue the arrow ends at ("linked").
  targetCueId?: string;
  // 1 for page arrows, 2 for cue-to-cue links.
  widthFactor: number;
}

const NO_ARROW: ResolvedArrow = { kind: "none", widthFactor: 1 };

// Where a cue's arrow goes. Without a model (categories unknown) a link ends at the linked cue.
export function resolveArrow(cue: LinkCue, cues: ReadonlyMap<string, LinkCue>, model?: LinkModel): ResolvedArrow {
  const own = pageDestination(cue.cueDestination);
  if (own) return { kind: "page", ownerId: cue.id, destination: own, widthFactor: 1 };
  const first = linkedCueId(cue.cueDestination);
  if (!model) {
    return first !== undefined && cues.has(first) ? { kind: "linked", targetCueId: first, widthFactor: 2 } : NO_ARROW;
  }
  const seen = new Set([cue.id]);
  let next = first;
  while (next !== undefined) {
    const target = cues.get(next);
    if (!target || seen.has(next)) return NO_ARROW;
    seen.add(next);
    if (model.categoryVisible(target.cueCategory)) return { kind: "linked", targetCueId: target.id, widthFactor: 2 };
    const hiddenDestination = pageDestination(target.cueDestination);
    if (hiddenDestination) return { kind: "page", ownerId: target.id, destination: hiddenDestination, widthFactor: 1 };
    next = linkedCueId(target.cueDestination);
  }
  return NO_ARROW;
}

// The cue whose marker and destination stand for this cue's arrow.
export function linkLabelAnchor(cue: LinkCue, cues: ReadonlyMap<string, LinkCue>, model?: LinkModel): string {
  const arrow = resolveArrow(cue, cues, model);
  return arrow.kind === "page" && arrow.ownerId !== undefined ? arrow.ownerId : cue.id;
}

// A hidden cue is drawn in the colour of its group's first visible member's category.
export function hiddenCueColor(cue: LinkCue, model: LinkModel): string | undefined {
  const own = model.category(cue.cueCategory)?.color;
  const member = model.firstVisibleMember(cue.id);
  if (member === undefined) return own;
  const category = model.category(model.cue(member)!.cueCategory);
  return category?.color ?? own;
}

// Every member of a visible category is complete, or of a skipped category; and there is one.
export function isGroupComplete(cueId: string, model: LinkModel, standbyStates: Readonly<Record<string, unknown>>): boolean {
  const visibleMembers = model
    .groupOf(cueId)
    .filter((member) => model.categoryVisible(model.cue(member)!.cueCategory));
  return (
    visibleMembers.length > 0 &&
    visibleMembers.every(
      (member) =>
        standbyStates[member] === "complete" || model.category(model.cue(member)!.cueCategory)?.visibility === "skipped",
    )
  );
}

// Some member's category exists and shows either its page label or its arrows.
export function groupHasShownMember(cueId: string, model: LinkModel): boolean {
  return model.groupOf(cueId).some((member) => {
    const category = model.category(model.cue(member)!.cueCategory);
    return category !== undefined && !(category.settings?.hidePageLabel && category.settings?.arrowsHidden);
  });
}

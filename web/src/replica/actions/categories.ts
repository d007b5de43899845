// The cue-category actions.
import { newUniqueId } from "../ids";
import { isObject } from "../json";
import type { CueCategory, CueCategorySettings, ShowState, UserSettings } from "../types";
import { deleteCues } from "./cues";
import { isExtensionKind } from "./cue_extensions";
import { activeUser, editById, findCategory, moveEntry, type ActionEnv } from "./env";

export const SHORT_NAME_LENGTH = 6;

// The first six characters (whole code points, so no surrogate is split).
export function cutShortName(text: string): string {
  return Array.from(text).slice(0, SHORT_NAME_LENGTH).join("");
}

const editCategory = (draft: ShowState, id: string, edit: (category: CueCategory) => void) =>
  editById(draft.cueCategories, id, edit);

export const updateCueCategoryName = (draft: ShowState, id: string, name: string) =>
  editCategory(draft, id, (category) => (category.fullName = name));
export const updateCueCategoryColor = (draft: ShowState, id: string, color: string) =>
  editCategory(draft, id, (category) => (category.color = color));
export const updateCueCategorySettings = (draft: ShowState, id: string, settings: CueCategorySettings) =>
  editCategory(draft, id, (category) => (category.settings = settings));
export const updateCueCategoryShortName = (draft: ShowState, id: string, text: string) =>
  editCategory(draft, id, (category) => (category.shortHand = cutShortName(text)));

// Each user's category visibility map, created where it is missing.
function visibilityMaps(draft: ShowState): Record<string, string>[] {
  return Object.values(draft.userSettingsByUsername)
    .filter((entry): entry is UserSettings => isObject(entry))
    .map((entry) => {
      if (!isObject(entry.viewSettings)) entry.viewSettings = {} as UserSettings["viewSettings"];
      const view = entry.viewSettings;
      if (!isObject(view.cueCategoryVisibility)) view.cueCategoryVisibility = {};
      return view.cueCategoryVisibility;
    });
}

export function addCueCategory(draft: ShowState, env: ActionEnv, partial: Partial<CueCategory> = {}): string {
  const id = newUniqueId(draft.cueCategories, env.newId);
  draft.cueCategories.push({
    ...partial,
    id,
    fullName: partial.fullName ?? "New Category",
    shortHand: cutShortName(partial.shortHand ?? "NC"),
    color: partial.color ?? "#000000",
    settings: partial.settings ?? env.shared.defaultCueCategorySettings(),
    defaultCueExtensions: partial.defaultCueExtensions ?? ["flag"],
  });
  for (const visibility of visibilityMaps(draft)) visibility[id] ??= "visible";
  return id;
}

export function setCueCategoryVisibility(draft: ShowState, env: ActionEnv, id: string, visibility: string): void {
  if (!findCategory(draft, id)) return;
  const view = activeUser(draft, env).viewSettings;
  if (!isObject(view.cueCategoryVisibility)) view.cueCategoryVisibility = {};
  view.cueCategoryVisibility[id] = visibility;
}

export function updateCueCategories(draft: ShowState, cueIds: readonly string[], categoryId: string): void {
  if (!findCategory(draft, categoryId)) return;
  const listed = new Set(cueIds);
  for (const cue of draft.cues) if (listed.has(cue.id)) cue.cueCategory = categoryId;
}

export function cuesOfCategory(show: ShowState, id: string): string[] {
  return show.cues.filter((cue) => cue.cueCategory === id).map((cue) => cue.id);
}

// The category's cues go with it (the session forgets them first, see the binding).
export function deleteCueCategory(draft: ShowState, id: string): void {
  deleteCues(draft, cuesOfCategory(draft, id));
  draft.cueCategories = draft.cueCategories.filter((category) => category.id !== id);
  for (const visibility of visibilityMaps(draft)) delete visibility[id];
}

export function setCueCategoryExtension(draft: ShowState, id: string, kind: string, on: boolean): void {
  if (!isExtensionKind(kind)) return;
  editCategory(draft, id, (category) => {
    const kinds = Array.isArray(category.defaultCueExtensions) ? category.defaultCueExtensions : [];
    const without = kinds.filter((existing) => existing !== kind);
    category.defaultCueExtensions = on ? (kinds.includes(kind) ? kinds : [...kinds, kind]) : without;
  });
}

export const moveCueCategoryPosition = (draft: ShowState, from: number, to: number) =>
  moveEntry(draft.cueCategories, from, to);

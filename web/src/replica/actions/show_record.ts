// The show as a record (what the page saves and what the reference repair
// and the merge work on), and the repair of references that dangle.
import { sortCuesByPosition } from "../cue_order";
import { isObject } from "../json";
import type { ShowRecord } from "../shared_library";
import type { CueCategory, ShowState } from "../types";
import type { ActionEnv } from "./env";

// Every user's category visibility holds exactly the show's categories ("visible" where new).
export function alignCategoryVisibility(draft: ShowState): void {
  const ids = new Set(draft.cueCategories.map((category) => category.id));
  for (const entry of Object.values(draft.userSettingsByUsername)) {
    if (!isObject(entry)) continue;
    if (!isObject(entry.viewSettings)) continue;
    const view = entry.viewSettings;
    const visibility = isObject(view.cueCategoryVisibility) ? view.cueCategoryVisibility : {};
    for (const key of Object.keys(visibility)) if (!ids.has(key)) delete visibility[key];
    for (const id of ids) visibility[id] ??= "visible";
    view.cueCategoryVisibility = visibility;
  }
}

// Normalises `draft` in place and answers the record taken from it.
export function showRecordOf(draft: ShowState, env: Pick<ActionEnv, "normalize">): ShowRecord {
  env.normalize(draft);
  alignCategoryVisibility(draft);
  return {
    cues: draft.cues,
    cueCategories: draft.cueCategories,
    defaultUsername: isObject(draft.root) ? (draft.root.defaultUsername ?? null) : null,
    userSettingsByUsername: isObject(draft.userSettingsByUsername) ? draft.userSettingsByUsername : {},
    settings: draft.settings,
  };
}

export function repairReferences(draft: ShowState, env: ActionEnv): void {
  const repaired = env.shared.sanitizeShowFileReferences(showRecordOf(draft, env));
  draft.cues = repaired.cues as ShowState["cues"];
  draft.cueCategories = repaired.cueCategories as CueCategory[];
  draft.userSettingsByUsername = repaired.userSettingsByUsername as ShowState["userSettingsByUsername"];
  draft.settings = repaired.settings as ShowState["settings"];
  env.normalize(draft);
}

// The show takes the merged show's cues, categories, user settings and settings.
export function applyMerge(draft: ShowState, env: ActionEnv, merged: ShowRecord): void {
  draft.cues = merged.cues as ShowState["cues"];
  draft.cueCategories = merged.cueCategories as CueCategory[];
  draft.userSettingsByUsername = merged.userSettingsByUsername as ShowState["userSettingsByUsername"];
  draft.settings = merged.settings as ShowState["settings"];
  env.normalize(draft);
  repairReferences(draft, env);
  sortCuesByPosition(draft.cues);
}

export const MISSING_CATEGORY_COLOR = "#f44336";

// What views draw for a cue whose category does not exist.
export function placeholderCategory(id: string): CueCategory & { visible: true; visibility: "visible" } {
  return {
    id,
    fullName: `Cue category ${id}`,
    shortHand: "??",
    color: MISSING_CATEGORY_COLOR,
    settings: { arrowsHidden: false, hidePageLabel: false, notesHidden: false, pageLabelNumber: false, pageLabelCategory: false },
    defaultCueExtensions: [],
    visible: true,
    visibility: "visible",
  };
}

export function missingCategoryMessage(id: string): string {
  return `Cue category ${id} was not found. Dangling references have been repaired.`;
}

// Readers of the show for the script view, computed again only when what they read changed.
import { isFiniteNumber, isObject } from "../../replica/json";
import { categoriesWithVisibility, type CategoryWithVisibility } from "../../replica/selectors";
import type { Cue, ShowState } from "../../replica/types";

export const EMPTY_CUES: readonly Cue[] = [];

export function cuePage(cue: Cue): number | undefined {
  const position = cue.cuePosition as unknown;
  return isObject(position) && isFiniteNumber(position.page) ? position.page : undefined;
}

const drawnByPage = new WeakMap<readonly Cue[], WeakMap<readonly CategoryWithVisibility[], Map<number, Cue[]>>>();

// The cues drawn on each page: those of categories the user has not hidden, in
// cue order. Kept while the cues and the categories are the same, so that a
// change elsewhere in the show (a view setting) redraws no cue page.
export function selectDrawnCuesByPage(show: ShowState, userKey: string): Map<number, Cue[]> {
  const shown = categoriesWithVisibility(show, userKey);
  let byCategories = drawnByPage.get(show.cues);
  if (!byCategories) drawnByPage.set(show.cues, (byCategories = new WeakMap()));
  let byPage = byCategories.get(shown);
  if (byPage) return byPage;
  const categories = new Map(shown.map((category) => [category.id, category]));
  byPage = new Map<number, Cue[]>();
  for (const cue of show.cues) {
    if (categories.get(cue.cueCategory)?.visible === false) continue;
    const page = cuePage(cue);
    if (page === undefined) continue;
    const list = byPage.get(page) ?? [];
    list.push(cue);
    byPage.set(page, list);
  }
  byCategories.set(shown, byPage);
  return byPage;
}

const categoryMaps = new WeakMap<readonly CategoryWithVisibility[], Map<string, CategoryWithVisibility>>();

export function selectCategoryMap(show: ShowState, userKey: string): Map<string, CategoryWithVisibility> {
  const categories = categoriesWithVisibility(show, userKey);
  let map = categoryMaps.get(categories);
  if (!map) categoryMaps.set(categories, (map = new Map(categories.map((c) => [c.id, c]))));
  return map;
}

export const selectCueScale = (show: ShowState): number => {
  const scale = show.settings.cueScale;
  return isFiniteNumber(scale) && scale > 0 ? scale : 1;
};

export const selectCueDestinationScale = (show: ShowState): number => {
  const scale = show.settings.cueDestinationScale;
  return isFiniteNumber(scale) && scale > 0 ? scale : 1;
};

// Whether page `page` lies within `reach` pages of the current one.
export const isNearPage = (page: number, current: number, reach = 6) => Math.abs(page - current) <= reach;

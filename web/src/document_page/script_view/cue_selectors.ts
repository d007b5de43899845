// Readers of the show for the script view, computed once per show state.
import { isFiniteNumber, isObject } from "../../replica/json";
import { categoriesWithVisibility, type CategoryWithVisibility } from "../../replica/selectors";
import type { Cue, ShowState } from "../../replica/types";

function memoByShow<T>(compute: (show: ShowState, userKey: string) => T) {
  const cache = new WeakMap<ShowState, Map<string, T>>();
  return (show: ShowState, userKey: string): T => {
    let byUser = cache.get(show);
    if (!byUser) cache.set(show, (byUser = new Map()));
    if (!byUser.has(userKey)) byUser.set(userKey, compute(show, userKey));
    return byUser.get(userKey)!;
  };
}

export const EMPTY_CUES: readonly Cue[] = [];

export function cuePage(cue: Cue): number | undefined {
  const position = cue.cuePosition as unknown;
  return isObject(position) && isFiniteNumber(position.page) ? position.page : undefined;
}

// The cues drawn on each page: those of categories the user has not hidden, in cue order.
export const selectDrawnCuesByPage = memoByShow((show, userKey) => {
  const categories = new Map(categoriesWithVisibility(show, userKey).map((category) => [category.id, category]));
  const byPage = new Map<number, Cue[]>();
  for (const cue of show.cues) {
    if (categories.get(cue.cueCategory)?.visible === false) continue;
    const page = cuePage(cue);
    if (page === undefined) continue;
    const list = byPage.get(page) ?? [];
    list.push(cue);
    byPage.set(page, list);
  }
  return byPage;
});

export const selectCategoryMap = memoByShow(
  (show, userKey) => new Map<string, CategoryWithVisibility>(categoriesWithVisibility(show, userKey).map((c) => [c.id, c])),
);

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

// Finding cues by what a stage manager types: "LX 12", "lx-12", "12" or "sx".
import type { CueCategory, Cue } from "./types";

// White space and hyphens out, lower case.
export function normalizeCueQuery(text: string): string {
  return text.replace(/[\s-]+/g, "").toLowerCase();
}

interface CategoryView extends Pick<CueCategory, "id" | "shortHand"> {
  visible: boolean;
}

// The cues a query names, in order of preference: short hand with number,
// else the number alone (in categories that are not hidden), else every cue
// of the category whose short hand it is. In cue order.
export function cuesMatchingNumber(cues: readonly Cue[], categories: readonly CategoryView[], query: string): Cue[] {
  const wanted = normalizeCueQuery(query);
  if (wanted === "") return [];
  const byId = new Map(categories.map((category) => [category.id, category]));
  const shortHand = (cue: Cue) => byId.get(cue.cueCategory)?.shortHand ?? "";
  const full = cues.filter((cue) => normalizeCueQuery(`${shortHand(cue)}${cue.cueNumber}`) === wanted);
  if (full.length > 0) return full;
  const numbered = cues.filter(
    (cue) => byId.get(cue.cueCategory)?.visible !== false && normalizeCueQuery(String(cue.cueNumber)) === wanted,
  );
  if (numbered.length > 0) return numbered;
  const category = categories.find((candidate) => normalizeCueQuery(candidate.shortHand) === wanted);
  return category ? cues.filter((cue) => cue.cueCategory === category.id) : [];
}

// The go-to-cue box's help text while it cycles through several matches.
export function matchCycleHelp(index: number, count: number): string {
  const tail = index === count - 1 ? " — press Enter for first" : " — press Enter for next";
  return `Match ${index + 1} of ${count}${tail}`;
}

// The texts a cue shows on the script, and the ink that reads on its colour.
import type { Cue, CueCategory } from "../../replica/types";

export const CUE_NUMBER_LIMIT = 20;
export const CUE_NOTES_LIMIT = 100;

// Longer texts are cut and end in "...".
export function cutText(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit)}...` : text;
}

export function cueNumberText(cue: Pick<Cue, "cueNumber">): string {
  return cutText(String(cue.cueNumber ?? ""), CUE_NUMBER_LIMIT);
}

// Short hand, "-", number ("LX-12").
export function cueLabel(category: Pick<CueCategory, "shortHand"> | undefined, cue: Pick<Cue, "cueNumber">): string {
  return `${category?.shortHand ?? "??"}-${cueNumberText(cue)}`;
}

export function cueNotesText(cue: Pick<Cue, "cueNotes">): string {
  return typeof cue.cueNotes === "string" ? cutText(cue.cueNotes, CUE_NOTES_LIMIT) : "";
}

// The cue colours take the ink of every filled colour.
export { inkOn } from "../../chrome/ink";

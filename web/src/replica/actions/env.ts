// What the show actions work with besides the draft: the shared library,
// the id source, and the key of the user whose settings they change.
import type { RandomUuid } from "../ids";
import { plainOf } from "../mirror/draft";
import type { SharedLibrary } from "../shared_library";
import type { CsvExportSettings, Cue, CueCategory, PdfExportSettings, ShowState, UserSettings } from "../types";

export interface ActionEnv {
  shared: SharedLibrary;
  newId: RandomUuid;
  // The active user's key in "userSettingsByUsername" (the draft holds that entry).
  userKey: string;
  // The zoom level moves use when they name none.
  zoomLevel: number;
  defaultUserSettings: () => UserSettings;
  pdfExportDefaults: () => PdfExportSettings;
  csvExportDefaults: () => CsvExportSettings;
  // The per-user normalisation the replica applies before every show write.
  normalize: (draft: ShowState) => void;
}

// The record with that id, when there is one. The search runs over the
// plain list behind a draft, so only the record found is handed out as a
// draft (a long cue list is not drafted element by element to find one).
export function findById<T extends { id: string }>(items: readonly T[], id: string): T | undefined {
  const at = plainOf(items).findIndex((candidate) => candidate.id === id);
  return at < 0 ? undefined : items[at];
}

// Runs `edit` on the record with that id, when there is one.
export function editById<T extends { id: string }>(items: readonly T[], id: string, edit: (item: T) => void): void {
  const item = findById(items, id);
  if (item) edit(item);
}

export function findCue(draft: ShowState, id: string): Cue | undefined {
  return findById(draft.cues, id);
}

export function findCategory(draft: ShowState, id: string): CueCategory | undefined {
  return findById(draft.cueCategories, id);
}

export function activeUser(draft: ShowState, env: ActionEnv): UserSettings {
  return draft.userSettingsByUsername[env.userKey]!;
}

// Moves one entry of a list; nothing when `from` is not an entry or `to` lies beyond the end.
export function moveEntry<T>(items: T[], from: number, to: number): void {
  if (!Number.isInteger(from) || !Number.isInteger(to)) return;
  if (from < 0 || from > items.length - 1 || to < 0 || to > items.length) return;
  const [moved] = items.splice(from, 1);
  items.splice(to > from ? to - 1 : to, 0, moved!);
}

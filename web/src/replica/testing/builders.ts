// Small show states and an action environment for tests of the draft actions.
import type { ActionEnv } from "../actions/env";
import { csvExportDefaults, pdfExportDefaults } from "../export_settings";
import { documentState } from "../mirror/schema";
import { showSchema } from "../show_schema";
import type { Cue, CueCategory, ShowState } from "../types";
import { defaultUserSettings, normalizeUserSettings, pageDefaultWidgets } from "../user_settings";
import { fakeSharedLibrary, FAKE_DEFAULT_CATEGORIES } from "./fake_shared_library";

export const [LX, SX] = FAKE_DEFAULT_CATEGORIES.map((category) => category.id) as [string, string];

export function category(overrides: Partial<CueCategory> = {}): CueCategory {
  return { ...structuredClone(FAKE_DEFAULT_CATEGORIES[0]!), ...overrides };
}

export function cue(id: string, overrides: Partial<Cue> = {}): Cue {
  return {
    id,
    cueNumber: id,
    cueCategory: LX,
    cueDescription: "",
    cueNotes: "",
    pageNumber: null,
    cueDestination: null,
    cueDestinationShape: "none",
    cueDestinationStrikethrough: false,
    cuePosition: { x: 0, y: 0, page: 1 },
    cueExtensions: [],
    ...overrides,
  };
}

// The initial show with the default categories and the given cues.
export function show(cues: Cue[] = []): ShowState {
  const state = documentState(showSchema, {}) as ShowState;
  state.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
  state.cues = cues;
  return state;
}

// Ids "id-1", "id-2", ... unless a list is given.
export function idSource(ids?: string[]): () => string {
  let next = 0;
  return () => ids?.[next++] ?? `id-${++next}`;
}

export function testEnv(overrides: Partial<ActionEnv> = {}): ActionEnv {
  const defaults = () =>
    defaultUserSettings({
      widgets: pageDefaultWidgets,
      pdfExport: () => pdfExportDefaults(null),
      csvExport: () => csvExportDefaults(null),
    });
  return {
    shared: fakeSharedLibrary(),
    newId: idSource(),
    userKey: "__default__",
    zoomLevel: 1,
    defaultUserSettings: defaults,
    pdfExportDefaults: () => pdfExportDefaults(null),
    csvExportDefaults: () => csvExportDefaults(null),
    normalize: (draft) => void normalizeUserSettings(draft, null, defaults),
    ...overrides,
  };
}

// The settings dialog's sections: what each is called and found by, which
// are offered where, which one the dialog opens at, and the search filter.

export interface SettingsSection {
  // Also the title; stored as the user's "activeSettingsSection".
  id: string;
  blurb: string;
  keywords: string;
  // Offered only inside the application (the core runs its server and keeps its preferences).
  appOnly: boolean;
}

export const SETTINGS_SECTIONS: readonly SettingsSection[] = [
  { id: "Display", blurb: "Scaling, snapping & follow behaviour", keywords: "display cue size page label zoom snap scroll follow performance", appOnly: false },
  { id: "Cue Categories", blurb: "Types, colours & numbering", keywords: "cue category categories color colour shorthand visible extension independent numbers", appOnly: false },
  { id: "Timers", blurb: "Add, remove & configure timers", keywords: "timer stopwatch name duration direction negative countdown", appOnly: false },
  { id: "Warnings", blurb: "Overlap & layout checks", keywords: "warning overlap layout offscreen ignored enable disable", appOnly: false },
  { id: "Networking", blurb: "OSC, collaboration & destinations", keywords: "network osc collaboration server port ip destination send lan wifi", appOnly: true },
  { id: "Global", blurb: "Theme, updates & app defaults", keywords: "global theme dark light mode pdf content appearance update autoupdate", appOnly: true },
];

export function shownSections(insideApp: boolean): SettingsSection[] {
  return SETTINGS_SECTIONS.filter((section) => insideApp || !section.appOnly);
}

// The sections whose title, blurb and keywords hold the trimmed query, ignoring case.
export function matchingSections(sections: readonly SettingsSection[], query: string): SettingsSection[] {
  const wanted = query.trim().toLowerCase();
  if (wanted === "") return [...sections];
  return sections.filter((section) => `${section.id} ${section.blurb} ${section.keywords}`.toLowerCase().includes(wanted));
}

// The section asked for, else the one the user last chose, when shown; else the first shown.
export function initialSection(
  sections: readonly SettingsSection[],
  asked: string | null | undefined,
  stored: unknown,
): string | undefined {
  const shown = (id: unknown) => sections.find((section) => section.id === id)?.id;
  return shown(asked) ?? shown(stored) ?? sections[0]?.id;
}

// New categories and timers take these colours in turn, by how many there are.
export const NEW_ITEM_COLORS = ["#0002ff", "#FF6D6A", "#EFBE7D", "#8BD3E6", "#b04500", "#E9EC6B"] as const;

export function nextItemColor(count: number): string {
  return NEW_ITEM_COLORS[count % NEW_ITEM_COLORS.length]!;
}

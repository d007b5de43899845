// Document titles end in " - unsaved" or " - edited" while the show has
// unsaved changes; the title bar shows that ending in a quieter style.

export const TITLE_SUFFIXES = [" - unsaved", " - edited"] as const;
export type TitleSuffix = (typeof TITLE_SUFFIXES)[number];

export function splitTitle(title: string): { base: string; suffix: TitleSuffix | null } {
  const suffix = TITLE_SUFFIXES.find((ending) => title.endsWith(ending));
  return suffix ? { base: title.slice(0, -suffix.length), suffix } : { base: title, suffix: null };
}

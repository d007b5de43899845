// Find: the cues and the places in the script's text that match a query.
// Texts are compared in a normalised form (lower case, apostrophes removed,
// every other run of characters that are neither letters nor digits one
// space), and a match is mapped back onto the original characters.
import { isFiniteNumber, isObject } from "./json";
import type { Cue, CueCategory } from "./types";

const APOSTROPHES = new Set(["'", "\u2019", "\u2018", "`", "\u02bc"]);
const WORD_CHARACTER = /[\p{L}\p{N}]/u;

export const SNIPPET_CONTEXT = 40;
export const SCRIPT_MATCHES_PER_PAGE = 20;
export const SCRIPT_MATCHES_MAX = 100;
export const RESULTS_MAX = 100;

export interface NormalizedText {
  text: string;
  // For each character of `text`, the index of the original character it came from.
  origins: number[];
}

export function normalizeFindText(source: string): NormalizedText {
  let text = "";
  const origins: number[] = [];
  let pendingSpace = -1;
  let index = 0;
  for (const character of source) {
    const at = index;
    index += character.length;
    if (APOSTROPHES.has(character)) continue;
    if (!WORD_CHARACTER.test(character)) {
      if (pendingSpace < 0) pendingSpace = at;
      continue;
    }
    if (pendingSpace >= 0 && text.length > 0) {
      text += " ";
      origins.push(pendingSpace);
    }
    pendingSpace = -1;
    for (const lower of character.toLowerCase()) {
      text += lower;
      origins.push(at);
    }
  }
  return { text, origins };
}

export interface TextMatch {
  start: number;
  end: number;
}

// Every occurrence of the query in the text, as ranges of the original text.
export function findInText(source: string, query: string, limit = Number.POSITIVE_INFINITY): TextMatch[] {
  const wanted = normalizeFindText(query).text;
  if (wanted === "") return [];
  const normalized = normalizeFindText(source);
  const matches: TextMatch[] = [];
  let from = 0;
  while (matches.length < limit) {
    const at = normalized.text.indexOf(wanted, from);
    if (at < 0) break;
    const last = normalized.origins[at + wanted.length - 1]!;
    const end = last + (source.codePointAt(last)! > 0xffff ? 2 : 1);
    matches.push({ start: normalized.origins[at]!, end });
    from = at + 1;
  }
  return matches;
}

export interface Snippet {
  before: string;
  match: string;
  after: string;
}

export function snippetOf(source: string, match: TextMatch, context = SNIPPET_CONTEXT): Snippet {
  const from = Math.max(0, match.start - context);
  const to = Math.min(source.length, match.end + context);
  return {
    before: (from > 0 ? "…" : "") + source.slice(from, match.start),
    match: source.slice(match.start, match.end),
    after: source.slice(match.end, to) + (to < source.length ? "…" : ""),
  };
}

export type CueField = "number" | "description" | "notes" | "flagNote" | "category";

export interface FindResult {
  kind: "cue" | "script";
  page: number;
  // Relative position on the page, 0 at the top.
  position: number;
  snippet?: Snippet;
  cueId?: string;
  fields?: CueField[];
}

type CategoryLike = Pick<CueCategory, "id" | "shortHand" | "fullName">;

function firstFlagNote(cue: Cue): string {
  for (const extension of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
    if (isObject(extension) && isObject(extension.flag)) {
      const note = extension.flag.note;
      return typeof note === "string" ? note : "";
    }
  }
  return "";
}

const compact = (text: string) => text.replace(/[\s-]+/g, "").toLowerCase();

function categoryMatches(cue: Cue, category: CategoryLike | undefined, query: string): boolean {
  if (!category) return false;
  const wanted = compact(query);
  if (wanted === "") return false;
  const number = compact(String(cue.cueNumber));
  if (wanted === compact(category.shortHand) + number || wanted === compact(category.fullName) + number) return true;
  const normalizedQuery = normalizeFindText(query).text;
  return (
    normalizeFindText(category.fullName).text.includes(normalizedQuery) ||
    normalizeFindText(category.shortHand).text.includes(normalizedQuery)
  );
}

export function matchCue(cue: Cue, category: CategoryLike | undefined, query: string): { fields: CueField[]; snippet?: Snippet } {
  const texts: Record<Exclude<CueField, "category">, string> = {
    number: String(cue.cueNumber ?? ""),
    description: typeof cue.cueDescription === "string" ? cue.cueDescription : "",
    notes: typeof cue.cueNotes === "string" ? cue.cueNotes : "",
    flagNote: firstFlagNote(cue),
  };
  const fields: CueField[] = [];
  let snippet: Snippet | undefined;
  for (const field of ["number", "description", "notes", "flagNote"] as const) {
    const [first] = findInText(texts[field], query, 1);
    if (!first) continue;
    fields.push(field);
    if (!snippet && field !== "number") snippet = snippetOf(texts[field], first);
  }
  if (categoryMatches(cue, category, query)) fields.push("category");
  return { fields, snippet };
}

export interface FindInput {
  cues: readonly Cue[];
  categories: readonly CategoryLike[];
  // Page heights in points, page 1 first.
  pageHeights: readonly number[];
  // The text of each page, page 1 first (missing while not read yet).
  pageTexts?: readonly string[];
}

export function findResults(input: FindInput, query: string): FindResult[] {
  if (normalizeFindText(query).text === "") return [];
  const categories = new Map(input.categories.map((category) => [category.id, category]));
  const results: FindResult[] = [];
  for (const cue of input.cues) {
    const { fields, snippet } = matchCue(cue, categories.get(cue.cueCategory), query);
    if (fields.length === 0) continue;
    const position = cue.cuePosition as unknown;
    const page = isObject(position) && isFiniteNumber(position.page) ? position.page : 1;
    const y = isObject(position) && isFiniteNumber(position.y) ? position.y : 0;
    const height = input.pageHeights[page - 1] ?? 0;
    results.push({ kind: "cue", page, position: height > 0 ? (height - y) / height : 0, snippet, cueId: cue.id, fields });
  }
  let total = 0;
  (input.pageTexts ?? []).forEach((text, index) => {
    if (total >= SCRIPT_MATCHES_MAX) return;
    const matches = findInText(text, query, Math.min(SCRIPT_MATCHES_PER_PAGE, SCRIPT_MATCHES_MAX - total));
    total += matches.length;
    for (const match of matches) {
      results.push({ kind: "script", page: index + 1, position: text.length > 0 ? match.start / text.length : 0, snippet: snippetOf(text, match) });
    }
  });
  results.sort((a, b) => a.page - b.page || a.position - b.position);
  return results.slice(0, RESULTS_MAX);
}

// What the viewer's own find highlights: the query trimmed of leading and
// trailing characters that are neither letters nor digits, white space collapsed.
export function viewerFindQuery(query: string): string {
  return query
    .trim()
    .replace(/^[^\p{L}\p{N}]+|[^\p{L}\p{N}]+$/gu, "")
    .replace(/\s+/g, " ");
}

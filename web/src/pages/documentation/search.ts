// Full-text search over the help pages: titles and texts, query words
// matched case-insensitively against the beginnings of indexed words.
import MiniSearch from "minisearch";

import type { HelpPage } from "./catalogue";

export const MAX_RESULTS = 10;
const SNIPPET_CONTEXT = 60;
const SNIPPET_LENGTH = 120;

export interface SearchResult {
  page: HelpPage;
  snippet: string;
}

export function buildIndex(pages: HelpPage[]) {
  const index = new MiniSearch<{ id: string; text: string }>({
    fields: ["text"],
    storeFields: [],
    searchOptions: { prefix: true, combineWith: "AND" },
  });
  index.addAll(pages.map((page) => ({ id: page.id, text: `${page.title} ${page.markdown}` })));
  const byId = new Map(pages.map((page) => [page.id as string, page]));
  return (query: string): SearchResult[] => {
    if (query.trim() === "") return [];
    return index
      .search(query)
      .slice(0, MAX_RESULTS)
      .map((hit) => byId.get(String(hit.id)))
      .filter((page): page is HelpPage => page !== undefined)
      .map((page) => ({ page, snippet: snippetOf(page.markdown, query) }));
  };
}

// The Markdown as plain running text: markup characters removed, line
// breaks and white space collapsed.
export function plainText(markdown: string): string {
  return markdown
    // Link targets and table rules are not text anyone reads.
    .replace(/\]\([^)]*\)/g, "]")
    .replace(/^\s*\|?[\s|:-]+\|[\s|:-]*$/gm, "")
    .replace(/\|/g, " ")
    .replace(/[#*_`~>[\]()!]/g, "")
    .replace(/[\r\n]+/g, " ")
    .replace(/\s+/g, " ")
    .trim();
}

export function snippetOf(markdown: string, query: string): string {
  const text = plainText(markdown);
  const at = text.toLowerCase().indexOf(query.trim().toLowerCase());
  if (query.trim() === "" || at < 0) return text.slice(0, SNIPPET_LENGTH);
  const start = Math.max(0, at - SNIPPET_CONTEXT);
  const end = Math.min(text.length, at + query.trim().length + SNIPPET_CONTEXT);
  return `${start > 0 ? "..." : ""}${text.slice(start, end).trim()}${end < text.length ? "..." : ""}`;
}

export function resultCountText(count: number, selected: number | null): string {
  const word = count === 1 ? "result" : "results";
  return selected === null ? `${count} ${word}` : `${selected + 1} of ${count} ${word}`;
}

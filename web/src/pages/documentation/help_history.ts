// The help page's own history of shown pages, apart from the browser's:
// showing a page drops what lay ahead and appends it; back and forward
// move within the list.
export interface HelpHistory {
  entries: string[];
  index: number;
}

export function startHistory(id: string): HelpHistory {
  return { entries: [id], index: 0 };
}

export function visit(history: HelpHistory, id: string): HelpHistory {
  if (history.entries[history.index] === id) return history;
  return { entries: [...history.entries.slice(0, history.index + 1), id], index: history.index + 1 };
}

export function step(history: HelpHistory, by: -1 | 1): HelpHistory {
  const index = history.index + by;
  if (index < 0 || index >= history.entries.length) return history;
  return { ...history, index };
}

export const canGoBack = (history: HelpHistory) => history.index > 0;
export const canGoForward = (history: HelpHistory) => history.index < history.entries.length - 1;
export const currentOf = (history: HelpHistory): string => history.entries[history.index] ?? history.entries[0] ?? "";

// Find: cues and script text matching the query, sorted by page; the viewer
// highlights the matches on the pages as the user types; Enter and
// Shift+Enter step through the results.
import { useEffect, useMemo, useState } from "react";

import { findResults, viewerFindQuery, type FindResult, type Snippet } from "../../replica/find_matches";
import { categoriesWithVisibility } from "../../replica/selectors";
import { useShow } from "../hooks";
import { useViewContext, useWindowRule, useWindowState } from "../page_services";
import type { PageActions } from "../slots";
import { measurePageLayout } from "../viewer/page_layout";
import { setSearchPopover } from "../window_state/window_state";
import { cueLabel } from "./cue_text";
import { pageTexts } from "./page_texts";

export const FIND_TYPING_PAUSE_MS = 250;

function SnippetText({ snippet }: { snippet: Snippet }) {
  return (
    <span className="find-snippet">
      {snippet.before}
      <mark>{snippet.match}</mark>
      {snippet.after}
    </span>
  );
}

export function findFooter(count: number, selected: number): string {
  if (count === 0) return "No matches";
  if (selected >= 0) return `${selected + 1} of ${count}`;
  return `${count} ${count === 1 ? "result" : "results"}`;
}

export function FindBox({ actions }: { actions: PageActions }) {
  const open = useWindowState((state) => state.searchPopover);
  const rule = useWindowRule();
  const context = useViewContext();
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  const [query, setQuery] = useState("");
  const [selected, setSelected] = useState(-1);
  const [texts, setTexts] = useState<string[] | undefined>(undefined);

  // The page texts, once per document, when Find is first opened.
  const document = context?.viewer.pdfDocument;
  useEffect(() => {
    if (!open || !document) return undefined;
    let live = true;
    void pageTexts(document).then((read) => live && setTexts(read));
    return () => {
      live = false;
    };
  }, [open, document]);

  // The viewer's own highlights, after a pause in typing; cleared when the box closes.
  useEffect(() => {
    if (!context) return undefined;
    if (!open) {
      context.viewer.clearHighlights();
      return undefined;
    }
    const timer = setTimeout(() => {
      const wanted = viewerFindQuery(query);
      if (wanted === "") context.viewer.clearHighlights();
      else context.viewer.highlightAll(wanted);
    }, FIND_TYPING_PAUSE_MS);
    return () => clearTimeout(timer);
  }, [context, open, query]);

  const results = useMemo(() => {
    if (!open) return [];
    const heights = context ? measurePageLayout(context.viewer).metrics.heights : [];
    return findResults({ cues, categories, pageHeights: heights, pageTexts: texts }, query);
  }, [open, context, cues, categories, texts, query]);

  if (!open) return null;
  const byId = new Map(categories.map((category) => [category.id, category]));
  const labelOf = (result: FindResult) => {
    const cue = cues.find((candidate) => candidate.id === result.cueId);
    return cue ? cueLabel(byId.get(cue.cueCategory), cue) : "";
  };

  const choose = (index: number) => {
    const result = results[index];
    if (!result) return;
    setSelected(index);
    if (result.kind === "cue" && result.cueId) actions.goToCue(result.cueId);
    else scrollToScriptMatch(result);
  };
  const scrollToScriptMatch = (result: FindResult) => {
    actions.setCurrentWindow("pdf");
    if (!context) return;
    const box = measurePageLayout(context.viewer).pages[result.page - 1];
    if (box) context.frame.scrollTo({ top: Math.max(0, box.top + result.position * box.height - 100), behavior: "smooth" });
  };

  return (
    <div className="floating-box find-box" role="dialog" aria-label="Find">
      <input
        autoFocus
        className="find-input"
        value={query}
        placeholder="Find cues and script text"
        aria-label="Find"
        onChange={(event) => {
          setQuery(event.target.value);
          setSelected(-1);
        }}
        onKeyDown={(event) => {
          if (event.key === "Escape") rule(setSearchPopover, false);
          if (event.key !== "Enter" || results.length === 0) return;
          event.preventDefault();
          const count = results.length;
          const next = event.shiftKey ? (selected <= 0 ? count - 1 : selected - 1) : (selected + 1) % count;
          choose(next);
        }}
      />
      {query.trim() !== "" ? (
        <>
          <ul className="find-results" role="listbox" aria-label="Find results">
            {results.map((result, index) => (
              <li key={`${result.kind}-${result.cueId ?? ""}-${result.page}-${result.position}-${index}`} role="option" aria-selected={index === selected}>
                <button type="button" className="find-result" onClick={() => choose(index)}>
                  <span className="find-result-text">{result.snippet ? <SnippetText snippet={result.snippet} /> : labelOf(result)}</span>
                  <span className="find-result-where">
                    {result.kind === "cue" ? `${labelOf(result)} · Page ${result.page}` : `Script · Page ${result.page}`}
                  </span>
                </button>
              </li>
            ))}
          </ul>
          <div className="find-footer">{findFooter(results.length, selected)}</div>
        </>
      ) : null}
    </div>
  );
}

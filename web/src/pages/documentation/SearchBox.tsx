// The search field of the help page and its list of results.
import { forwardRef, useEffect, useMemo, useRef, useState, type KeyboardEvent } from "react";

import { HELP_PAGES } from "./catalogue";
import { buildIndex, resultCountText, type SearchResult } from "./search";

interface SearchBoxProps {
  onShow: (id: string, query: string) => void;
  onClear: () => void;
}

export const SearchBox = forwardRef<HTMLInputElement, SearchBoxProps>(function SearchBox({ onShow, onClear }, field) {
  const search = useMemo(() => buildIndex(HELP_PAGES), []);
  const [query, setQuery] = useState("");
  const [results, setResults] = useState<SearchResult[]>([]);
  const [open, setOpen] = useState(false);
  const [selected, setSelected] = useState<number | null>(null);
  const box = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLUListElement>(null);

  const change = (text: string) => {
    setQuery(text);
    setSelected(null);
    if (text.trim() === "") {
      setResults([]);
      setOpen(false);
      onClear();
      return;
    }
    const found = search(text);
    setResults(found);
    setOpen(found.length > 0);
  };

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: MouseEvent) => {
      if (!box.current?.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("mousedown", outside);
    return () => document.removeEventListener("mousedown", outside);
  }, [open]);

  useEffect(() => {
    if (selected === null) return;
    list.current?.children[selected]?.scrollIntoView?.({ block: "nearest" });
  }, [selected]);

  const choose = (index: number) => {
    const result = results[index];
    if (!result) return;
    setSelected(index);
    onShow(result.page.id, query);
  };

  const onKey = (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key === "Escape") {
      setOpen(false);
      setSelected(null);
      (event.target as HTMLInputElement).blur();
    } else if (event.key === "Enter" && results.length > 0) {
      event.preventDefault();
      if (event.shiftKey) {
        if (selected === null) return;
        choose((selected - 1 + results.length) % results.length);
      } else {
        choose(selected === null ? 0 : (selected + 1) % results.length);
      }
      setOpen(true);
    }
  };

  return (
    <div className="help-search" ref={box} role="search">
      <input
        ref={field}
        type="search"
        className="help-search-field"
        placeholder="Search docs..."
        aria-label="Search docs"
        value={query}
        onChange={(event) => change(event.target.value)}
        onKeyDown={onKey}
        onFocus={() => query.trim() !== "" && results.length > 0 && setOpen(true)}
      />
      {query !== "" && (
        <button type="button" className="help-search-clear" aria-label="Clear search" onClick={() => change("")}>
          ×
        </button>
      )}
      {open && (
        <div className="help-search-results" data-surface="">
          <ul ref={list} role="listbox" aria-label="Search results">
            {results.map((result, index) => (
              <li
                key={result.page.id}
                role="option"
                aria-selected={index === selected}
                className={index === selected ? "help-result help-result-selected" : "help-result"}
                onMouseDown={(event) => event.preventDefault()}
                onClick={() => choose(index)}
              >
                <span className="help-result-title">{result.page.title}</span>
                <span className="help-result-snippet">{result.snippet}</span>
              </li>
            ))}
          </ul>
          <div className="help-result-count">{resultCountText(results.length, selected)}</div>
        </div>
      )}
    </div>
  );
});

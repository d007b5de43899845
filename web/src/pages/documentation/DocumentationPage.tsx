// The help window's page: the help pages with their tree, back and forward,
// full-text search and links between pages. It tells the core which page it
// shows, so the window reopens there, and follows "OpenDocumentation" and
// "OpenFind".
import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { currentWindowLabel, isMacos } from "../../bridge/shell_info";
import { useAppEvent, WindowControlButtons } from "../../chrome";
import { DRAG_REGION_ATTRIBUTE } from "../../chrome/drag_region";
import { titleBarDoubleClick } from "../../chrome/title_bar_double_click";
import { useWindowDragRegion } from "../../chrome/use_window_drag_region";
import { isAppShell, isDesktop } from "../../bridge/shell_info";
import { ancestorsOf, findPage, hasChildren, HELP_PAGES, isPageId } from "./catalogue";
import { canGoBack, canGoForward, currentOf, startHistory, step, visit, type HelpHistory } from "./help_history";
import { HelpContent } from "./HelpContent";
import { HelpTree } from "./HelpTree";
import { SearchBox } from "./SearchBox";
import "./documentation.css";

const TITLE_BAR_HEIGHT = 80;
const WIDE_WINDOW = 800;
const TITLE_HIDDEN_AT = 600;
const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" };

// The page the address names, or the first page.
export function startingPage(hash: string): string {
  let id = "";
  try {
    id = decodeURIComponent(hash.replace(/^#/, ""));
  } catch {
    id = "";
  }
  if (isPageId(id)) return id;
  return findPage("Overview") ? "Overview" : (HELP_PAGES[0]?.id ?? "");
}

function historyEntry(id: string) {
  return [{ documentationPageId: id }, "", `#${encodeURIComponent(id)}`] as const;
}

function withOpenedPath(expanded: Set<string>, id: string): Set<string> {
  const next = new Set(expanded);
  for (const ancestor of ancestorsOf(id)) next.add(ancestor);
  if (hasChildren(id)) next.add(id);
  return next;
}

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const follow = () => setWidth(window.innerWidth);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return width;
}

const reportPage = (page: string) => void appInvoke("set_documentation_last_page_command", { page });

export function DocumentationPage() {
  const [history, setHistory] = useState<HelpHistory>(() => startHistory(startingPage(location.hash)));
  const [current, setCurrent] = useState(() => currentOf(history));
  const [expanded, setExpanded] = useState(() => withOpenedPath(new Set(), current));
  const [highlight, setHighlight] = useState("");
  const [drawerOpen, setDrawerOpen] = useState(false);
  const searchField = useRef<HTMLInputElement>(null);
  const width = useWindowWidth();
  const wide = width >= WIDE_WINDOW;
  const page = findPage(current)!;

  const desktop = isAppShell() && isDesktop();
  useWindowDragRegion(TITLE_BAR_HEIGHT, desktop);

  useEffect(() => {
    window.history.replaceState(...historyEntry(current));
    // Only the first page is written at start; later pages push entries.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, []);

  useEffect(() => reportPage(current), [current]);

  const makeCurrent = useCallback((id: string) => {
    setCurrent(id);
    setExpanded((open) => withOpenedPath(open, id));
  }, []);

  const show = useCallback(
    (id: string, fromSearch?: string) => {
      if (!isPageId(id)) return;
      if (id !== current) window.history.pushState(...historyEntry(id));
      makeCurrent(id);
      if (fromSearch !== undefined) setHighlight(fromSearch);
      setHistory((old) => visit(old, id));
      setDrawerOpen(false);
    },
    [current, makeCurrent],
  );

  const move = (by: -1 | 1) => {
    const next = step(history, by);
    if (next === history) return;
    const id = currentOf(next);
    window.history.pushState(...historyEntry(id));
    setHistory(next);
    makeCurrent(id);
  };

  useEffect(() => {
    const onPop = (event: PopStateEvent) => {
      const state = event.state as { documentationPageId?: unknown } | null;
      let id = typeof state?.documentationPageId === "string" ? state.documentationPageId : "";
      if (!id) {
        try {
          id = decodeURIComponent(location.hash.replace(/^#/, ""));
        } catch {
          id = "";
        }
      }
      if (isPageId(id)) makeCurrent(id);
    };
    window.addEventListener("popstate", onPop);
    return () => window.removeEventListener("popstate", onPop);
  }, [makeCurrent]);

  useAppEvent("OpenDocumentation", (event) => {
    if (typeof event.payload === "string") show(event.payload);
  });
  useAppEvent(
    "OpenFind",
    () => {
      searchField.current?.focus();
      searchField.current?.select();
    },
    { target: currentWindowLabel() },
  );

  const toggle = (id: string) =>
    setExpanded((open) => {
      const next = new Set(open);
      if (next.has(id)) next.delete(id);
      else next.add(id);
      return next;
    });

  const tree = useMemo(
    () => <HelpTree current={current} expanded={expanded} onShow={(id) => show(id)} onToggle={toggle} />,
    // eslint-disable-next-line react-hooks/exhaustive-deps
    [current, expanded, show],
  );

  return (
    <div className="help-page">
      <header className="help-title-bar" {...dragRegion} onDoubleClick={() => void titleBarDoubleClick()}>
        <div className="help-title-row" {...dragRegion}>
          {isMacos() && <div className="help-macos-space" {...dragRegion} />}
          <span className="help-caption">Documentation</span>
          {desktop && !isMacos() && (
            <div className="help-window-buttons">
              <WindowControlButtons width={40} height={30} />
            </div>
          )}
        </div>
        <div className="help-toolbar" {...dragRegion}>
          {!wide && (
            <button
              type="button"
              className="help-icon-button"
              aria-label="Open navigation"
              aria-expanded={drawerOpen}
              onClick={() => setDrawerOpen((open) => !open)}
            >
              ☰
            </button>
          )}
          <div className="help-history-buttons">
            <button type="button" className="help-icon-button" aria-label="Go back" title="Go back" disabled={!canGoBack(history)} onClick={() => move(-1)}>
              ‹
            </button>
            <button type="button" className="help-icon-button" aria-label="Go forward" title="Go forward" disabled={!canGoForward(history)} onClick={() => move(1)}>
              ›
            </button>
          </div>
          {width > TITLE_HIDDEN_AT && <span className="help-toolbar-title">{page.title}</span>}
          <SearchBox ref={searchField} onShow={(id, query) => show(id, query)} onClear={() => setHighlight("")} />
        </div>
      </header>
      <div className="help-body">
        {wide ? (
          <nav className="help-nav" aria-label="Help pages">
            {tree}
          </nav>
        ) : (
          drawerOpen && (
            <>
              <div className="help-drawer-backdrop" onClick={() => setDrawerOpen(false)} />
              <nav className="help-nav help-drawer" aria-label="Help pages" data-surface="">
                {tree}
              </nav>
            </>
          )
        )}
        <HelpContent page={page} highlight={highlight} onShowPage={(id) => show(id)} />
      </div>
    </div>
  );
}

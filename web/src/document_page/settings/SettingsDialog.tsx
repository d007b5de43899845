// The show's settings dialog: a searchable list of sections beside the one
// shown. It keeps no data of its own: every section reads the replicated
// show or asks the core, and writes through the show's actions or commands.
import { useEffect, useRef, useState, type ComponentType, type KeyboardEvent } from "react";

import { isAppShell } from "../../bridge/shell_info";
import { NetworkingSettings } from "../networking/NetworkingSettings";
import { selectUserSettings } from "../../replica/selectors";
import { useShow, useShowActions } from "../hooks";
import { useWindowState } from "../page_services";
import type { ModalProps } from "../slots";
import { WarningsSettingsSection } from "../warnings/WarningsSettingsSection";
import { CategoriesSection } from "./CategoriesSection";
import { SettingsCard } from "./controls";
import { DisplaySection } from "./DisplaySection";
import { GlobalSection } from "./GlobalSection";
import { SettingsIcon } from "./icons";
import { initialSection, matchingSections, shownSections, type SettingsSection } from "./sections";
import { TimersSection } from "./TimersSection";

import "./settings.css";

// Below this window width the list becomes a rail of icons.
export const NARROW_WINDOW_PX = 900;
const RAIL_HOVER_MS = 80;

const Connections = () => (
  <SettingsCard title="Connections">
    <NetworkingSettings />
  </SettingsCard>
);
const Warnings = () => (
  <div className="settings-card">
    <WarningsSettingsSection />
  </div>
);

const SECTION_BODIES: Record<string, ComponentType> = {
  Display: DisplaySection,
  "Cue Categories": CategoriesSection,
  Timers: TimersSection,
  Warnings,
  Networking: Connections,
  Global: GlobalSection,
};

function useNarrowWindow(): boolean {
  const [narrow, setNarrow] = useState(() => window.innerWidth < NARROW_WINDOW_PX);
  useEffect(() => {
    const measure = () => setNarrow(window.innerWidth < NARROW_WINDOW_PX);
    window.addEventListener("resize", measure);
    return () => window.removeEventListener("resize", measure);
  }, []);
  return narrow;
}

// Enter and Space choose a list entry as a click does.
const onChooseKey = (choose: () => void) => (event: KeyboardEvent) => {
  if (event.key === "Enter" || event.key === " ") {
    event.preventDefault();
    choose();
  }
};

function SectionList({
  sections,
  current,
  query,
  choose,
}: {
  sections: readonly SettingsSection[];
  current: string | undefined;
  query: string;
  choose(id: string): void;
}) {
  if (sections.length === 0) return <p className="settings-no-matches">{`No matches for “${query}”.`}</p>;
  return (
    <ul className="settings-section-list" role="listbox" aria-label="Sections">
      {sections.map((section) => (
        <li
          key={section.id}
          role="option"
          tabIndex={0}
          aria-selected={section.id === current}
          data-section={section.id}
          onClick={() => choose(section.id)}
          onKeyDown={onChooseKey(() => choose(section.id))}
        >
          <SettingsIcon name={section.id} />
          <span>
            <span className="settings-section-title">{section.id}</span>
            <span className="settings-section-blurb">{section.blurb}</span>
          </span>
        </li>
      ))}
    </ul>
  );
}

function SearchField({ query, setQuery, autoFocus }: { query: string; setQuery(query: string): void; autoFocus?: boolean }) {
  return (
    <div className="settings-search">
      <SettingsIcon name="search" size={18} />
      <input
        type="search"
        placeholder="Search settings…"
        aria-label="Search settings…"
        autoFocus={autoFocus}
        value={query}
        onChange={(event) => setQuery(event.target.value)}
      />
      {query !== "" && (
        <button type="button" className="settings-icon-button" aria-label="Clear search" title="Clear search" onClick={() => setQuery("")}>
          <SettingsIcon name="close" size={16} />
        </button>
      )}
    </div>
  );
}

export function SettingsDialog({ close }: ModalProps) {
  const actions = useShowActions();
  const sections = shownSections(isAppShell());
  const asked = useWindowState((state) => state.activeSettingsSection);
  const stored = useShow((show, userKey) => selectUserSettings(show, userKey)?.activeSettingsSection);
  const [chosen, setChosen] = useState(() => initialSection(sections, asked, stored));
  const [query, setQuery] = useState("");
  const narrow = useNarrowWindow();
  const [flyout, setFlyout] = useState(false);
  const hover = useRef<ReturnType<typeof setTimeout> | undefined>(undefined);
  useEffect(() => () => clearTimeout(hover.current), []);

  const matches = matchingSections(sections, query);
  // A section that the search filters out gives way to the first match.
  const current = matches.length === 0 || matches.some((section) => section.id === chosen) ? chosen : matches[0]!.id;
  const Body = current ? SECTION_BODIES[current] : undefined;

  const choose = (id: string, fromTouch = false) => {
    setChosen(id);
    actions.setActiveSettingsSection(id);
    if (fromTouch) setFlyout(false);
  };
  const openSoon = () => {
    clearTimeout(hover.current);
    hover.current = setTimeout(() => setFlyout(true), RAIL_HOVER_MS);
  };
  const closeFlyout = () => {
    clearTimeout(hover.current);
    setFlyout(false);
  };
  const lastPointer = useRef<string>("mouse");

  return (
    // The modal slot keeps the keys pressed here from the page (Space on a
    // switch must not call the next cue) and closes the dialog on Escape.
    <div className="settings-dialog" role="dialog" aria-label="Settings" data-narrow={narrow || undefined}>
      <header className="settings-header">
        <h2>Settings</h2>
        <button type="button" className="settings-icon-button" aria-label="Close settings" title="Close settings" onClick={close}>
          <SettingsIcon name="close" />
        </button>
      </header>
      <div className="settings-body">
        {narrow ? (
          <nav
            className="settings-rail"
            aria-label="Settings sections"
            onPointerEnter={(event) => event.pointerType !== "touch" && openSoon()}
            onPointerDown={(event) => {
              lastPointer.current = event.pointerType;
              if (event.pointerType === "touch") setFlyout(true);
            }}
            onPointerLeave={closeFlyout}
            onKeyDown={(event) => {
              if (event.key === "Escape" && flyout) {
                event.stopPropagation();
                closeFlyout();
              }
            }}
          >
            <button type="button" className="settings-icon-button" aria-label="Search settings" title="Search settings" onClick={() => setFlyout(true)}>
              <SettingsIcon name="search" />
            </button>
            {sections.map((section) => (
              <button
                key={section.id}
                type="button"
                className="settings-rail-button"
                aria-label={section.id}
                title={section.id}
                aria-pressed={section.id === current}
                onClick={() => {
                  // The rail offers every section: a search left behind must not hold the choice back.
                  setQuery("");
                  choose(section.id);
                }}
              >
                <SettingsIcon name={section.id} />
              </button>
            ))}
            {flyout && (
              <div className="settings-flyout">
                <SearchField query={query} setQuery={setQuery} autoFocus />
                <SectionList sections={matches} current={current} query={query} choose={(id) => choose(id, lastPointer.current === "touch")} />
              </div>
            )}
          </nav>
        ) : (
          <nav className="settings-nav" aria-label="Settings sections">
            <SearchField query={query} setQuery={setQuery} />
            <SectionList sections={matches} current={current} query={query} choose={choose} />
          </nav>
        )}
        <main className="settings-content" onPointerDown={(event) => event.pointerType === "touch" && closeFlyout()}>
          <div className="settings-content-inner" data-section={current}>
            {current && <h2 className="settings-content-title">{current}</h2>}
            {Body && <Body />}
          </div>
        </main>
      </div>
    </div>
  );
}

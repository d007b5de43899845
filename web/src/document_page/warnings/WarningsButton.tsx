// The app bar's warnings button: a badge with the number of active warnings
// and a list of the cues that have any, each naming its warnings and going to
// its cue, with a button that ignores (or restores) the cue's warnings.
import { useLayoutEffect, useRef, type CSSProperties } from "react";

import { categoriesWithVisibility } from "../../replica/selectors";
import { WARNING_TITLES, type CueWarning } from "../../replica/warnings/warning_kinds";
import { cueWarningLabel } from "../../replica/warnings/warning_messages";
import { useSessionActions, useShow, useShowActions } from "../hooks";
import { usePageServices, useWindowRule } from "../page_services";
import { Popover } from "../shell/app_bar/Popover";
import type { PageActions } from "../slots";
import { setWarningPopoverTrigger } from "../window_state/window_state";
import { IgnoreIcon, RefreshIcon, RestoreIcon, WarningIcon } from "./icons";
import { useShownWarnings, useWarningTexts } from "./use_warnings";

import "./warnings.css";

export const ROW_SLIDE_MS = 350;

interface CueGroup {
  cueId: string;
  warnings: CueWarning[];
  active: CueWarning[];
}

// The warnings grouped by cue in cue-list order, groups whose warnings are all ignored last.
export function warningGroups(warnings: readonly CueWarning[], cueOrder: ReadonlyMap<string, number>): CueGroup[] {
  const groups = new Map<string, CueGroup>();
  for (const warning of warnings) {
    if (!cueOrder.has(warning.cueId)) continue;
    let group = groups.get(warning.cueId);
    if (!group) groups.set(warning.cueId, (group = { cueId: warning.cueId, warnings: [], active: [] }));
    group.warnings.push(warning);
    if (!warning.ignored) group.active.push(warning);
  }
  const rank = (group: CueGroup) => (group.active.length === 0 ? 1 : 0);
  return [...groups.values()].sort((a, b) => rank(a) - rank(b) || cueOrder.get(a.cueId)! - cueOrder.get(b.cueId)!);
}

// Rows that changed place slide from where they were.
function useSlidingRows() {
  const list = useRef<HTMLUListElement>(null);
  const tops = useRef(new Map<string, number>());
  useLayoutEffect(() => {
    const rows = list.current?.querySelectorAll<HTMLElement>("[data-warning-cue]") ?? [];
    const next = new Map<string, number>();
    for (const row of rows) {
      const id = row.dataset.warningCue!;
      next.set(id, row.offsetTop);
      const before = tops.current.get(id);
      if (before !== undefined && Math.abs(before - row.offsetTop) > 2) {
        row.animate([{ transform: `translateY(${before - row.offsetTop}px)` }, { transform: "none" }], {
          duration: ROW_SLIDE_MS,
          easing: "ease-out",
        });
      }
    }
    tops.current = next;
  });
  return list;
}

function WarningsList({ actions, close }: { actions: PageActions; close: () => void }) {
  const services = usePageServices();
  const show = useShowActions();
  const session = useSessionActions();
  const rule = useWindowRule();
  const shown = useShownWarnings();
  const texts = useWarningTexts();
  const cues = useShow((state) => state.cues);
  const categories = useShow(categoriesWithVisibility);
  const list = useSlidingRows();
  const byId = new Map(cues.map((cue, index) => [cue.id, { cue, index }]));
  const groups = warningGroups(shown.all, new Map([...byId].map(([id, entry]) => [id, entry.index])));

  const setIgnored = (group: CueGroup, ignored: boolean) => {
    for (const warning of ignored ? group.active : group.warnings) {
      if (ignored) show.ignore(group.cueId, warning.warningType);
      else show.unignore(group.cueId, warning.warningType);
      services.warnings.setWarningIgnored(group.cueId, warning.warningType, ignored);
    }
  };
  const open = (group: CueGroup) => {
    if (group.active.length === 0) return setIgnored(group, false);
    actions.goToCue(group.cueId, { select: true });
    try {
      session.forViewMode().setSelectedCues([group.cueId]);
    } catch {
      // The view went to the cue; only the selection could not follow.
    }
    close();
    rule(setWarningPopoverTrigger, group.cueId);
  };

  return (
    <div className="warnings-panel">
      {groups.length === 0 ? <p className="warnings-empty">No warnings</p> : null}
      <ul className="warnings-list" ref={list}>
        {groups.map((group) => {
          const { cue } = byId.get(group.cueId)!;
          const category = categories.find((candidate) => candidate.id === cue.cueCategory);
          const ignoredAll = group.active.length === 0;
          const plural = (ignoredAll ? group.warnings : group.active).length > 1;
          const toggle = ignoredAll ? (plural ? "Restore Warnings" : "Restore Warning") : plural ? "Ignore Warnings" : "Ignore Warning";
          return (
            <li key={group.cueId} className="warnings-row" data-warning-cue={group.cueId} data-ignored={ignoredAll || undefined}>
              <button
                type="button"
                className="warnings-cue"
                style={{ "--cue-color": category?.color ?? "#9e9e9e" } as CSSProperties}
                title={group.warnings.map((warning) => texts(cue, warning.warningType)).join("\n")}
                onClick={() => open(group)}
              >
                <span className="warnings-cue-label">{cueWarningLabel(cue, categories)}</span>
                <span className="warnings-cue-kinds">
                  {(ignoredAll ? group.warnings : group.active).map((warning) => (
                    <span key={warning.warningType}>{WARNING_TITLES[warning.warningType]}</span>
                  ))}
                </span>
              </button>
              <button type="button" className="warnings-toggle" title={toggle} aria-label={toggle} onClick={() => setIgnored(group, !ignoredAll)}>
                {ignoredAll ? <RestoreIcon size={16} /> : <IgnoreIcon size={16} />}
              </button>
            </li>
          );
        })}
      </ul>
      <button type="button" className="warnings-refresh" onClick={() => services.warnings.schedule()}>
        <RefreshIcon size={14} />
        <span>Refresh Warnings</span>
      </button>
    </div>
  );
}

export function WarningsButton({ actions }: { actions: PageActions }) {
  const shown = useShownWarnings();
  return (
    <Popover title="Warnings" className="warnings-popover" label={<WarningIcon size={18} />} badge={shown.active.length}>
      {(close) => <WarningsList actions={actions} close={close} />}
    </Popover>
  );
}

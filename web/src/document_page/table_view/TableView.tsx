// The table view: one row per cue of a category the user has not hidden, in
// cue order. Cells edit in place in edit mode; in the other modes rows select
// by click, each has a Go button, and the table follows the performance
// selection. Column widths and the zoom are the user's, stored in the show.
// Only the rows in and near view are drawn.
import { useEffect, useMemo, useRef, useState, type CSSProperties } from "react";

import { categoriesWithVisibility, selectTableViewOptions, type CategoryWithVisibility } from "../../replica/selectors";
import { columnsForMode, fitColumnWidths, sameStoredWidths, storedWidthsAfterResize, type StoredWidths } from "../../replica/table/columns";
import { tableFollowOffset } from "../../replica/table/follow";
import { tableRowClickSelection } from "../../replica/table/row_click";
import type { Cue } from "../../replica/types";
import { useReplica, useSelection, useSession, useSessionActions, useShow, useShowActions, useViewMode } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { useScriptPerformance } from "../performance_mode/use_performance_mode";
import { TABLE_ROW_HEIGHT, TABLE_SCROLL_AREA_ID } from "../shell/page_actions";
import type { PageActions } from "../slots";
import type { TableDropInsertion } from "../window_state/window_state";
import { goCueFromTable } from "./table_go";
import { trackPagePointer } from "./table_drop";
import { TableHeader } from "./TableHeader";
import { tabAcrossRows } from "./row_focus";
import { TABLE_ROW_ID_PREFIX, TableRow, type RowHandlers } from "./TableRow";
import { useFocusedRow, useHeldRows, useShownRows } from "./use_row_window";

import "../cue_extensions/cue_extensions.css";
import "./table_view.css";

export const TABLE_HEADER_HEIGHT = 40;

// The cues the table shows: those of categories that are not hidden.
function useRows(): Cue[] {
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  return useMemo(() => {
    const hidden = new Set(categories.filter((category) => !category.visible).map((category) => category.id));
    return hidden.size === 0 ? cues : cues.filter((cue) => !hidden.has(cue.cueCategory));
  }, [cues, categories]);
}

// The stored widths, kept by identity while they are equal key by key.
function useStoredWidths(): StoredWidths {
  const widths = useShow((show, user) => selectTableViewOptions(show, user).columnWidths ?? {}, sameStoredWidths);
  return widths;
}

const dropMarkOf = (insertion: TableDropInsertion, cueId: string, index: number, count: number): "before" | "after" | undefined => {
  if (!insertion) return undefined;
  if ("cueId" in insertion) return insertion.cueId === cueId ? insertion.position : undefined;
  if (insertion.position === "start") return index === 0 ? "before" : undefined;
  return index === count - 1 ? "after" : undefined;
};

function useFollowSelection(area: HTMLElement | null, rows: readonly Cue[], selected: readonly string[], mode: string, rowHeight: number, headerHeight: number) {
  const follow = useShow((show, user) => {
    const settings = show.userSettingsByUsername[user];
    return `${String(settings?.performanceCueFollowMode)}|${String(settings?.performanceCueJumpPosition)}`;
  });
  const settings = useShow((show, user) => show.userSettingsByUsername[user]);
  const latest = useRef(settings);
  latest.current = settings;
  useEffect(() => {
    if (!area || mode === "editMode") return;
    const offset = tableFollowOffset({
      mode: latest.current?.performanceCueFollowMode,
      jumpPosition: latest.current?.performanceCueJumpPosition,
      rowIds: rows.map((cue) => cue.id),
      selected,
      rowHeight,
      scrollTop: area.scrollTop,
      bandHeight: area.clientHeight - headerHeight,
    });
    if (offset !== undefined && Math.abs(offset - area.scrollTop) >= 1) area.scrollTo({ top: offset, behavior: "smooth" });
  }, [area, rows, selected, mode, rowHeight, headerHeight, follow]);
}

// Each drawn row keeps its slot while it stays drawn, and a row coming into
// view takes a slot that a row leaving it freed: scrolling then updates the
// row elements already there instead of making new ones (which, with their
// fields, cost most of a scrolled frame). The rows stand in the document in
// slot order, so that none of them moves there either.
function useRowSlots(drawnIds: readonly string[]): ReadonlyMap<string, number> {
  const slots = useRef<ReadonlyMap<string, number>>(new Map());
  const previous = slots.current;
  const next = new Map<string, number>();
  const taken = new Set<number>();
  for (const id of drawnIds) {
    const slot = previous.get(id);
    if (slot === undefined || taken.has(slot)) continue;
    next.set(id, slot);
    taken.add(slot);
  }
  let free = 0;
  for (const id of drawnIds) {
    if (next.has(id)) continue;
    while (taken.has(free)) free++;
    next.set(id, free);
    taken.add(free);
  }
  slots.current = next;
  return next;
}

export function TableView({ actions }: { actions: PageActions }) {
  const replica = useReplica();
  const services = usePageServices();
  const show = useShowActions();
  const session = useSessionActions();
  const { actions: performance } = useScriptPerformance();
  const mode = useViewMode();
  const editing = mode === "editMode";
  const rows = useRows();
  const categories = useShow(categoriesWithVisibility);
  const zoom = useShow((state, user) => {
    const level = selectTableViewOptions(state, user).zoomLevel;
    return typeof level === "number" && Number.isFinite(level) && level > 0 ? level : 1;
  });
  const stored = useStoredWidths();
  const { selected } = useSelection();
  const standby = useSession((state) => state.cueStandbyStates);
  const insertion = useWindowState((state) => state.tableDropInsertion);
  const [area, setArea] = useState<HTMLDivElement | null>(null);
  const focus = useFocusedRow();
  const { heldRows, holdRow } = useHeldRows();
  const [preview, setPreview] = useState<readonly number[] | undefined>(undefined);

  const columns = columnsForMode(mode);
  const rowHeight = TABLE_ROW_HEIGHT * zoom;
  const headerHeight = TABLE_HEADER_HEIGHT * zoom;
  const shownRows = useShownRows(area, rowHeight, rows.length);
  const fitted = useMemo(() => fitColumnWidths(columns, stored, shownRows.width / zoom), [columns, stored, shownRows.width, zoom]);
  const widths = preview ?? fitted;
  const drawn = useMemo(() => widths.map((width) => width * zoom), [widths, zoom]);
  const contentWidth = Math.max(shownRows.width, drawn.reduce((total, width) => total + width, 0));
  const selectedSet = useMemo(() => new Set(selected), [selected]);

  useEffect(() => trackPagePointer(services), [services]);
  useFollowSelection(area, rows, selected, mode, rowHeight, headerHeight);

  // Handlers read the latest state, so they stay the same and rows stay drawn.
  const latest = useRef({ rows, selected, actions });
  latest.current = { rows, selected, actions };
  const handlers = useMemo<RowHandlers>(
    () => ({
      toggleSelect: (cueId, shift) => {
        const current = session.editSelection.getSelectedCues();
        const anchor = current.at(-1);
        if (!shift || anchor === undefined || current.includes(cueId)) return session.editSelection.toggleSelectCue(cueId);
        const all = replica.readShow().cues.map((cue) => cue.id);
        const [from, to] = [all.indexOf(anchor), all.indexOf(cueId)];
        if (from < 0 || to < 0) return session.editSelection.toggleSelectCue(cueId);
        const range = all.slice(Math.min(from, to), Math.max(from, to) + 1);
        session.editSelection.setSelectedCues([...current, ...range.filter((id) => !current.includes(id))]);
      },
      changeCategory: (cueId, categoryId) => {
        const current = latest.current.selected;
        show.updateCueCategories(current.includes(cueId) ? current : [cueId], categoryId);
      },
      goTo: (cueId) => {
        latest.current.actions.setCurrentWindow("pdf");
        // The script view shows again first, then scrolls to the cue.
        requestAnimationFrame(() => requestAnimationFrame(() => latest.current.actions.goToCue(cueId)));
      },
      remove: (cueId) => {
        show.deleteCue(cueId);
        try {
          session.forgetCues([cueId]);
        } catch {
          // The cue is gone; its selections go with the next repair of references.
        }
        services.warnings.schedule();
      },
      clickRow: (cueId, event) => {
        if ((event.target as Element).closest("button, input, select, .extension-floating")) return;
        const ids = latest.current.rows.map((cue) => cue.id);
        const next = tableRowClickSelection(ids, session.performanceSelection.getSelectedCues(), cueId, {
          shift: event.shiftKey,
          command: event.metaKey || event.ctrlKey,
        });
        session.performanceSelection.setSelectedCues(next);
      },
      go: (cueId) => goCueFromTable(session, performance, cueId),
      holdRow,
    }),
    [replica, services, session, show, performance, holdRow],
  );

  const drawnIndices: number[] = [];
  // The window catches up with a shorter list only after this render.
  for (let i = shownRows.first; i < Math.min(shownRows.end, rows.length); i++) drawnIndices.push(i);
  for (const kept of new Set([focus.focusedRow, ...heldRows])) {
    if (kept === null) continue;
    const index = rows.findIndex((cue) => cue.id === kept);
    if (index >= 0 && (index < shownRows.first || index >= shownRows.end)) drawnIndices.push(index);
  }

  const slots = useRowSlots(drawnIndices.map((index) => rows[index]!.id));
  // The rows stay in the document in the order of their slots while scrolling (see row_focus).
  const inSlotOrder = drawnIndices.sort((a, b) => slots.get(rows[a]!.id)! - slots.get(rows[b]!.id)!);
  const tabAcross = (event: React.KeyboardEvent<HTMLElement>) => {
    if (event.key !== "Tab" || event.altKey || event.ctrlKey || event.metaKey) return;
    const place = {
      rowIds: latest.current.rows.map((cue) => cue.id),
      rowElement: (cueId: string) => document.getElementById(`${TABLE_ROW_ID_PREFIX}${cueId}`),
      rows: event.currentTarget,
    };
    if (tabAcrossRows(event.target as Element, event.shiftKey, place)) event.preventDefault();
  };
  const categoryById = useMemo(() => new Map<string, CategoryWithVisibility>(categories.map((category) => [category.id, category])), [categories]);
  const style = { "--table-zoom": zoom, "--table-row-height": `${rowHeight}px`, "--table-header-height": `${headerHeight}px` } as CSSProperties;

  return (
    <section className="table-view" aria-label="Cue table" style={style} data-mode={mode}>
      <div id={TABLE_SCROLL_AREA_ID} className="table-scroll" ref={setArea}>
        <div className="table-content" role="table" aria-rowcount={rows.length + 1} style={{ width: contentWidth }}>
          <TableHeader
            columns={columns}
            widths={widths}
            zoom={zoom}
            onPreview={setPreview}
            onStore={(next) => show.setTableViewColumnWidths(storedWidthsAfterResize(stored, columns, next))}
          />
          <div className="table-rows" role="rowgroup" style={{ height: rows.length * rowHeight }} onFocus={focus.onFocus} onBlur={focus.onBlur} onKeyDown={tabAcross}>
            {inSlotOrder.map((index) => {
              const cue = rows[index]!;
              return (
                <TableRow
                  key={slots.get(cue.id)}
                  cue={cue}
                  index={index}
                  editing={editing}
                  columns={columns}
                  widths={drawn}
                  rowHeight={rowHeight}
                  category={categoryById.get(cue.cueCategory)}
                  categories={categories}
                  selected={selectedSet.has(cue.id)}
                  complete={mode === "performanceMode" && standby[cue.id] === "complete"}
                  dropMark={dropMarkOf(insertion, cue.id, index, rows.length)}
                  handlers={handlers}
                />
              );
            })}
          </div>
          {rows.length === 0 ? <p className="table-empty">No cues to show</p> : null}
        </div>
      </div>
    </section>
  );
}

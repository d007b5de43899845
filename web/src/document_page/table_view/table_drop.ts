// The table as a drop target for new cues: which gap between rows a point
// names, and adding a cue of a category there (moving later cues aside when
// they are in the way). The app bar's category buttons and the menu's
// AddCue use it while the table is the current view.
import { selectCurrentWindow } from "../../replica/selectors";
import { tableInsertionPlacement, type TableDropTarget } from "../../replica/table/insertion_placement";
import { isFiniteNumber } from "../../replica/json";
import { addCues, type AddCuesDeps } from "../edit_mode/add_cues";
import type { PageServices } from "../page_services";
import { TABLE_SCROLL_AREA_ID } from "../shell/page_actions";
import { pdfPageMetrics } from "../viewer/page_layout";
import { setTableDropInsertion } from "../window_state/window_state";
import { TABLE_HEADER_ID } from "./TableHeader";

export function tableIsCurrentView(deps: Pick<AddCuesDeps, "replica">): boolean {
  return selectCurrentWindow(deps.replica.readShow(), deps.replica.activeUserKey()) === "table";
}

const inside = (rect: DOMRect, x: number, y: number) => x >= rect.left && x <= rect.right && y >= rect.top && y <= rect.bottom;

// The gap a screen point names: before or after the row under it, the start
// on the header, else by height against the drawn rows.
export function tableDropTarget(x: number, y: number, root: Document = document): TableDropTarget {
  const area = root.getElementById(TABLE_SCROLL_AREA_ID);
  if (!area) return null;
  const hit = root.elementFromPoint(x, y);
  if (!(hit && area.contains(hit)) && !inside(area.getBoundingClientRect(), x, y)) return null;
  const half = (rect: DOMRect) => (y < rect.top + rect.height / 2 ? "before" : "after");
  const row = hit?.closest<HTMLElement>("[data-row-cue]");
  if (row && area.contains(row)) return { position: half(row.getBoundingClientRect()), cueId: row.dataset.rowCue! };
  if (hit?.closest(`#${TABLE_HEADER_ID}`)) return { position: "start" };
  const rows = [...area.querySelectorAll<HTMLElement>("[data-row-cue]")]
    .map((element) => ({ element, rect: element.getBoundingClientRect() }))
    .filter(({ rect }) => rect.height > 0)
    .sort((a, b) => a.rect.top - b.rect.top);
  if (rows.length === 0) return { position: "end" };
  const over = rows.find(({ rect }) => y >= rect.top && y <= rect.bottom);
  if (over) return { position: half(over.rect), cueId: over.element.dataset.rowCue! };
  return y < rows[0]!.rect.top ? { position: "start" } : { position: "end" };
}

export const movedCuesMessage = (count: number) => `Moved ${count} ${count === 1 ? "cue" : "cues"} to make room for the new cue`;

// Adds a cue of the category at the drop target; answers the new cue's ids.
export function addCueAtTableTarget(deps: AddCuesDeps, categoryId: string, target: TableDropTarget): string[] {
  const show = deps.replica.readShow();
  if (!show.cueCategories.some((category) => category.id === categoryId)) return [];
  const context = deps.services.view.current;
  const metrics = context ? pdfPageMetrics(context.viewer) : { heights: [], widths: [] };
  const scale = isFiniteNumber(show.settings.cueScale) ? show.settings.cueScale : 1;
  const placement = tableInsertionPlacement(target, show.cues, scale, metrics);
  if (!placement) return [];
  const ids = addCues(deps, [{ cueCategory: categoryId, cuePosition: placement.position }], { movesFirst: placement.shifts });
  if (placement.shifts.length > 0) deps.services.messages.info(movedCuesMessage(placement.shifts.length));
  return ids;
}

// While a category button is dragged: the insertion mark under the pointer.
export function followTableDrag(services: PageServices, at: { clientX: number; clientY: number }): void {
  services.window.update((state) => setTableDropInsertion(state, tableDropTarget(at.clientX, at.clientY)));
}

// The last pointer position over the page, for the menu's AddCue in the table view.
const lastPointer = new WeakMap<PageServices, { x: number; y: number }>();

export function trackPagePointer(services: PageServices): () => void {
  const move = (event: PointerEvent) => lastPointer.set(services, { x: event.clientX, y: event.clientY });
  const leave = () => lastPointer.delete(services);
  document.addEventListener("pointermove", move, { passive: true });
  document.documentElement.addEventListener("pointerleave", leave);
  return () => {
    document.removeEventListener("pointermove", move);
    document.documentElement.removeEventListener("pointerleave", leave);
    lastPointer.delete(services);
  };
}

// The menu's AddCue in the table view: at the gap under the last pointer position (after a row it is over).
export function addCueFromMenuInTable(deps: AddCuesDeps, categoryId: string): string[] {
  const point = lastPointer.get(deps.services);
  if (!point || !deps.services.view.current) return [];
  const target = tableDropTarget(point.x, point.y);
  const gap: TableDropTarget = target && "cueId" in target ? { position: "after", cueId: target.cueId } : target;
  return addCueAtTableTarget(deps, categoryId, gap);
}

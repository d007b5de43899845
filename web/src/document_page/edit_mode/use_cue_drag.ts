// Moving cues by drag in edit mode: the grabbed cue (or, when it is
// selected, every selected cue) follows the pointer, snapping to its
// neighbours and kept on the pages, the view scrolls near its edges, and the
// drop becomes one undoable move of every dragged cue. Shift moves their
// page destinations along.
import { useCallback, useRef, useState } from "react";

import { PAGE_TO_SCREEN } from "../../replica/constants";
import { edgeScrollStep, limitDraggedCue, snapDraggedCue, type DraggedBox, type SnapCandidate } from "../../replica/cue_snapping";
import { pageDestination } from "../../replica/destinations";
import { linkedCueGroup } from "../../replica/links";
import { selectUserSettings } from "../../replica/selectors";
import type { CueDeltaMove } from "../../replica/actions/cues";
import { measurePageLayout, pageNumberAtContentY, pdfPointToContent, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { clearDraggingCues, setDraggingCues } from "../window_state/window_state";
import { cuePageBoxes } from "./pointer_targets";
import { followPress, type GesturePoint } from "./pointer_gesture";
import type { EditDeps } from "./use_edit_deps";

export interface DragGuides {
  x?: number;
  y?: number;
}

export interface CueDragView {
  // Content pixels the dragged cues have moved.
  offset?: { x: number; y: number };
  dragged?: ReadonlySet<string>;
  // With Shift held, the destinations move along.
  moveDestinations: boolean;
  guides: DragGuides;
  // Bumped on every move, so that the arrows follow.
  version: number;
}

interface Session {
  context: ViewContext;
  layout: PageLayout;
  ids: string[];
  grabbed: string;
  start: GesturePoint;
  startScroll: { left: number; top: number };
  box: DraggedBox;
  candidates: SnapCandidate[];
  group: Set<string>;
  destinationY?: number;
  heights: Map<string, number>;
  pointer: GesturePoint;
  frame: number;
  offset: { x: number; y: number };
}

const slotOf = (context: ViewContext, id: string) =>
  context.content.querySelector<HTMLElement>(`.cue-slot[data-cue-id="${CSS.escape(id)}"]`);

function contentRect(context: ViewContext, element: Element): DOMRect {
  const origin = context.content.getBoundingClientRect();
  const rect = element.getBoundingClientRect();
  return new DOMRect(rect.left - origin.left, rect.top - origin.top, rect.width, rect.height);
}

export function useCueDrag(deps: EditDeps) {
  const [view, setView] = useState<CueDragView>({ moveDestinations: false, guides: {}, version: 0 });
  const session = useRef<Session | undefined>(undefined);

  const paint = (current: Session, shift: boolean, guides: DragGuides) => {
    const zoom = current.layout.zoom;
    current.context.content.style.setProperty("--drag-dx", `${current.offset.x / zoom}px`);
    current.context.content.style.setProperty("--drag-dy", `${current.offset.y / zoom}px`);
    setView((previous) => ({
      offset: { ...current.offset },
      dragged: new Set(current.ids),
      moveDestinations: shift,
      guides,
      version: previous.version + 1,
    }));
  };

  const update = useCallback((current: Session) => {
    const { context, layout, box, pointer } = current;
    const raw = {
      x: pointer.clientX - current.start.clientX + context.frame.scrollLeft - current.startScroll.left,
      y: pointer.clientY - current.start.clientY + context.frame.scrollTop - current.startScroll.top,
    };
    const show = deps.replica.readShow();
    const settings = selectUserSettings(show, deps.replica.activeUserKey());
    const moved: DraggedBox = { ...box, left: box.left + raw.x, middle: box.middle + raw.y };
    const snap = snapDraggedCue({
      dragged: moved,
      candidates: current.candidates,
      horizontal: settings?.disableHorizontalSnapping !== true,
      vertical: settings?.disableVerticalSnapping !== true,
      group: current.group,
      destinationY: current.destinationY,
    });
    const snapped: DraggedBox = { ...moved, left: moved.left + snap.dx, middle: moved.middle + snap.dy };
    const page = pageNumberAtContentY(layout, snapped.middle);
    const cuePage = cuePageBoxes(context, layout)[page - 1];
    const first = layout.pages[0]!;
    const last = layout.pages.at(-1)!;
    const limit = limitDraggedCue(snapped, {
      top: first.top,
      bottom: last.top + last.height,
      left: cuePage?.left ?? Number.NEGATIVE_INFINITY,
      right: cuePage ? cuePage.left + cuePage.width : Number.POSITIVE_INFINITY,
    });
    current.offset = { x: raw.x + snap.dx + limit.dx, y: raw.y + snap.dy + limit.dy };
    paint(current, pointer.shiftKey, {
      x: snap.guideX !== undefined && limit.dx === 0 ? snap.guideX : undefined,
      y: snap.guideY !== undefined && limit.dy === 0 ? snap.guideY : undefined,
    });
  }, [deps]);

  const scrollLoop = useCallback(() => {
    const current = session.current;
    if (!current) return;
    const frameRect = current.context.frame.getBoundingClientRect();
    const step = edgeScrollStep(
      { x: current.pointer.clientX - frameRect.left, y: current.pointer.clientY - frameRect.top },
      { width: frameRect.width, height: frameRect.height },
    );
    if (step.dx !== 0 || step.dy !== 0) {
      current.context.frame.scrollBy(step.dx, step.dy);
      update(current);
    }
    current.frame = requestAnimationFrame(scrollLoop);
  }, [update]);

  const begin = useCallback(
    (context: ViewContext, grabbed: string, start: GesturePoint) => {
      const show = deps.replica.readShow();
      const selected = deps.session.editSelection.getSelectedCues();
      const ids = selected.includes(grabbed) ? selected.filter((id) => show.cues.some((cue) => cue.id === id)) : [grabbed];
      const layout = measurePageLayout(context.viewer);
      const slot = slotOf(context, grabbed);
      const body = slot?.firstElementChild;
      if (!slot || !body) return;
      const rect = contentRect(context, body);
      const box: DraggedBox = { left: rect.left, middle: rect.top + rect.height / 2, width: rect.width, height: rect.height };
      const page = pageNumberAtContentY(layout, box.middle);
      const dragged = new Set(ids);
      const candidates: SnapCandidate[] = [];
      for (const other of context.content.querySelectorAll<HTMLElement>(".cue-slot")) {
        const id = other.dataset.cueId;
        const otherPage = Number(other.closest<HTMLElement>(".virtual-cue-page")?.dataset.page);
        if (!id || dragged.has(id) || Math.abs(otherPage - page) > 1 || !other.firstElementChild) continue;
        const otherRect = contentRect(context, other.firstElementChild);
        candidates.push({ cueId: id, left: otherRect.left, middle: otherRect.top + otherRect.height / 2 });
      }
      const cue = show.cues.find((candidate) => candidate.id === grabbed);
      const destination = cue && pageDestination(cue.cueDestination);
      // Heights in page pixels before the cue scale, as the move's clamping expects.
      const heights = new Map<string, number>();
      for (const id of ids) {
        const element = slotOf(context, id);
        if (element) heights.set(id, element.offsetHeight);
        element?.setAttribute("data-dragging", "");
      }
      session.current = {
        context,
        layout,
        ids,
        grabbed,
        start,
        startScroll: { left: context.frame.scrollLeft, top: context.frame.scrollTop },
        box,
        candidates,
        group: new Set(linkedCueGroup(show.cues, [grabbed])),
        destinationY: destination ? pdfPointToContent(layout, destination.pagePosition)?.y : undefined,
        heights,
        pointer: start,
        frame: 0,
        offset: { x: 0, y: 0 },
      };
      deps.services.window.update((state) => setDraggingCues(state, ids, Object.fromEntries(ids.map((id) => [id, { x: 0, y: 0 }]))));
      session.current.frame = requestAnimationFrame(scrollLoop);
    },
    [deps, scrollLoop],
  );

  const finish = useCallback(
    (cancelled: boolean, shift: boolean) => {
      const current = session.current;
      session.current = undefined;
      if (!current) return;
      cancelAnimationFrame(current.frame);
      for (const id of current.ids) slotOf(current.context, id)?.removeAttribute("data-dragging");
      current.context.content.style.removeProperty("--drag-dx");
      current.context.content.style.removeProperty("--drag-dy");
      setView((previous) => ({ moveDestinations: false, guides: {}, version: previous.version + 1 }));
      deps.services.window.update(clearDraggingCues);
      if (cancelled) return;
      const { layout, offset } = current;
      if (offset.x === 0 && offset.y === 0) return;
      const scale = PAGE_TO_SCREEN * layout.zoom;
      const moves: CueDeltaMove[] = current.ids.map((cueId) => ({
        cueId,
        dx: offset.x / scale,
        dy: -offset.y / scale,
        heights: layout.metrics.heights,
        widths: layout.metrics.widths,
        zoomLevel: layout.zoom,
        cueHeight: current.heights.get(cueId),
        moveDestination: shift,
      }));
      deps.show.updateCuePositionsByDeltas(moves);
      deps.services.warnings.schedule();
    },
    [deps],
  );

  // Starts following a press on a cue (or on its editor's drag handle).
  const press = useCallback(
    (context: ViewContext | undefined, cueId: string, event: React.PointerEvent, onClick?: () => void) => {
      if (!context || event.button !== 0) return;
      followPress(event, {
        onStart: (start, at) => {
          begin(context, cueId, start);
          const current = session.current;
          if (current) {
            current.pointer = at;
            update(current);
          }
        },
        onMove: (at) => {
          const current = session.current;
          if (!current) return;
          current.pointer = at;
          update(current);
        },
        onEnd: (at, cancelled) => {
          // The release point counts, even when its last move was never delivered.
          const current = session.current;
          if (current && !cancelled) {
            current.pointer = at;
            update(current);
          }
          finish(cancelled, at.shiftKey);
        },
        onClick: () => onClick?.(),
      });
    },
    [begin, finish, update],
  );

  return { view, press };
}

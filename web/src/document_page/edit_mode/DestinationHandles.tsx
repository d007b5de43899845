// Editing a page destination in edit mode: the destination nearest the
// pointer shows a handle at its highlight's end (or at its point) that drags
// the highlight out, and three buttons by its label (circle, clear,
// strikethrough). Dragging the highlight rectangle moves it with its point.
// A destination just added or moved shows its handle for a while wherever
// the pointer is, so its highlight can be drawn out right away.
import { useEffect, useRef, useState } from "react";

import { pageDestination } from "../../replica/destinations";
import type { PageDestination, PagePoint } from "../../replica/types";
import { useCueDrawing } from "../script_view/cue_drawing";
import { isNearPage } from "../script_view/cue_selectors";
import { CircleIcon, CloseIcon, StrikeIcon } from "../script_view/icons";
import { usePageServices, useViewContext, useWindowState } from "../page_services";
import { contentToPdfPoint, pdfPointToContent, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { clientToFrame, frameToContent } from "../viewer/viewer_adapter";
import { followPress } from "./pointer_gesture";
import type { EditDeps } from "./use_edit_deps";

export const HANDLE_REACH = 56;
export const HANDLE_SIZE = 36;
// Released this close to the point, the highlight goes; this close sideways, it becomes a vertical line.
export const HIGHLIGHT_REMOVE_DISTANCE = 12;
export const FRESH_HANDLE_MS = 2500;

const destinationKey = (destination: PageDestination) => {
  const { page, x, y } = destination.pagePosition;
  return `${page}:${x}:${y}`;
};

interface Candidate {
  cueId: string;
  destination: PageDestination;
  point: { x: number; y: number };
  end: { x: number; y: number };
  label?: DOMRect;
}

function distanceToBox(x: number, y: number, box: DOMRect): number {
  const dx = Math.max(box.left - x, 0, x - box.right);
  const dy = Math.max(box.top - y, 0, y - box.bottom);
  return Math.hypot(dx, dy);
}

// Where a highlight ends when its handle is released at `end` (content pixels); null removes it.
export function releasedHighlight(
  point: { x: number; y: number },
  end: { x: number; y: number },
  pointPdf: PagePoint,
  endPdf: PagePoint,
): PagePoint | null {
  if (Math.hypot(end.x - point.x, end.y - point.y) <= HIGHLIGHT_REMOVE_DISTANCE) return null;
  if (Math.abs(end.x - point.x) <= HIGHLIGHT_REMOVE_DISTANCE) return { x: pointPdf.x, y: endPdf.y, page: pointPdf.page };
  return endPdf;
}

function candidatesOf(context: ViewContext, layout: PageLayout, cueIds: readonly string[], destinations: Map<string, PageDestination>) {
  const origin = context.content.getBoundingClientRect();
  const list: Candidate[] = [];
  for (const cueId of cueIds) {
    const destination = destinations.get(cueId)!;
    const point = pdfPointToContent(layout, destination.pagePosition);
    if (!point) continue;
    const highlight = destination.highlightPosition;
    const end = (highlight && highlight.page === destination.pagePosition.page && pdfPointToContent(layout, highlight)) || point;
    const labelElement = context.content.querySelector(`[data-destination-of="${CSS.escape(cueId)}"]`);
    const rect = labelElement?.getBoundingClientRect();
    const label = rect && new DOMRect(rect.left - origin.left, rect.top - origin.top, rect.width, rect.height);
    list.push({ cueId, destination, point, end, label });
  }
  return list;
}

export function DestinationHandles({ layout, currentPage, deps }: { layout: PageLayout; currentPage: number; deps: EditDeps }) {
  const context = useViewContext();
  const drawing = useCueDrawing();
  const services = usePageServices();
  const mode = useWindowState((state) => state.pdfInteractionMode);
  const dragging = useWindowState((state) => state.draggingCues.length > 0);
  const [pointed, setShown] = useState<Candidate | undefined>(undefined);
  const [fresh, setFresh] = useState<Candidate | undefined>(undefined);
  const [preview, setPreview] = useState<{ x: number; y: number } | undefined>(undefined);
  const held = useRef(false);
  const knownDestinations = useRef<Map<string, string> | undefined>(undefined);

  const destinations = new Map<string, PageDestination>();
  for (const cue of drawing.cues) {
    const destination = pageDestination(cue.cueDestination);
    if (destination && isNearPage(destination.pagePosition.page, currentPage)) destinations.set(cue.id, destination);
  }
  const ids = [...destinations.keys()];
  const idsKey = ids.join(",");
  const active = context !== undefined && mode === "none" && !dragging;

  useEffect(() => {
    if (!active || !context) {
      setShown(undefined);
      return undefined;
    }
    const move = (event: PointerEvent) => {
      if (held.current) return;
      const at = frameToContent(context, clientToFrame(context, event.clientX, event.clientY));
      let best: { candidate: Candidate; distance: number } | undefined;
      for (const candidate of candidatesOf(context, layout, ids, destinations)) {
        const distance = Math.min(
          Math.hypot(at.x - candidate.point.x, at.y - candidate.point.y),
          Math.hypot(at.x - candidate.end.x, at.y - candidate.end.y),
          candidate.label ? distanceToBox(at.x, at.y, candidate.label) : Number.POSITIVE_INFINITY,
        );
        if (distance <= HANDLE_REACH && (!best || distance < best.distance)) best = { candidate, distance };
      }
      setShown((current) => (current?.cueId === best?.candidate.cueId && current?.end.x === best?.candidate.end.x ? current : best?.candidate));
    };
    context.frame.addEventListener("pointermove", move, { passive: true });
    return () => context.frame.removeEventListener("pointermove", move);
    // The candidates follow the cues near the current page and the layout.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [active, context, layout, idsKey, drawing]);

  // The destinations as first drawn are not new; later ones, and moved ones, are.
  useEffect(() => {
    const keys = new Map<string, string>();
    for (const cue of drawing.cues) {
      const destination = pageDestination(cue.cueDestination);
      if (destination) keys.set(cue.id, destinationKey(destination));
    }
    const before = knownDestinations.current;
    knownDestinations.current = keys;
    if (!before || !active || !context) return undefined;
    const changed = [...keys].find(([cueId, key]) => before.get(cueId) !== key)?.[0];
    if (changed === undefined) return undefined;
    const candidate = candidatesOf(context, layout, [changed], new Map([[changed, pageDestination(drawing.cueById.get(changed)!.cueDestination)!]]))[0];
    setFresh(candidate);
    const timer = window.setTimeout(() => setFresh((current) => (current === candidate ? undefined : current)), FRESH_HANDLE_MS);
    return () => window.clearTimeout(timer);
    // Only a change of the cues starts the timer; a later change of the view keeps it.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [drawing.cues]);

  useEffect(() => {
    if (!active) setFresh(undefined);
  }, [active]);

  const shown = pointed ?? fresh;
  if (!active || !context || !shown) return null;
  const category = drawing.categoryById.get(drawing.cueById.get(shown.cueId)?.cueCategory ?? "");
  const controlsHidden = category?.settings?.hidePageLabel === true && category?.settings?.arrowsHidden === true;
  const handleAt = preview ?? shown.end;

  const pressHandle = (event: React.PointerEvent) => {
    event.stopPropagation();
    held.current = true;
    followPress(event, {
      onStart: () => undefined,
      onMove: (at) => setPreview(frameToContent(context, clientToFrame(context, at.clientX, at.clientY))),
      onEnd: (at, cancelled) => {
        held.current = false;
        setPreview(undefined);
        if (cancelled) return;
        const end = frameToContent(context, clientToFrame(context, at.clientX, at.clientY));
        const page = shown.destination.pagePosition.page;
        const box = layout.pages[page - 1];
        if (!box) return;
        const clamped = {
          x: Math.min(Math.max(end.x, box.left), box.left + box.width),
          y: Math.min(Math.max(end.y, box.top), box.top + box.height),
        };
        const endPdf = contentToPdfPoint(layout, page, clamped.x, clamped.y)!;
        deps.show.updateCueHighlightPosition(shown.cueId, releasedHighlight(shown.point, clamped, shown.destination.pagePosition, endPdf));
        setShown(undefined);
        setFresh(undefined);
      },
      onClick: () => {
        held.current = false;
      },
    });
  };

  const labelEnd = shown.label ? { x: shown.label.right, y: shown.label.top + shown.label.height / 2 } : undefined;
  return (
    <div className="destination-handles">
      {preview ? (
        <div
          className="highlight-preview"
          style={{
            left: Math.min(shown.point.x, preview.x),
            top: Math.min(shown.point.y, preview.y),
            width: Math.abs(preview.x - shown.point.x),
            height: Math.abs(preview.y - shown.point.y),
          }}
        />
      ) : null}
      <button
        type="button"
        className="highlight-handle"
        aria-label="Drag to highlight"
        title="Drag to highlight"
        style={{ left: handleAt.x - HANDLE_SIZE / 2, top: handleAt.y - HANDLE_SIZE / 2, width: HANDLE_SIZE, height: HANDLE_SIZE }}
        onPointerDown={pressHandle}
      />
      {labelEnd && !controlsHidden ? (
        <div className="label-controls" style={{ left: labelEnd.x + 6, top: labelEnd.y }}>
          <button
            type="button"
            className="label-control"
            title={drawing.cueById.get(shown.cueId)?.cueDestinationShape === "circle" ? "Remove circle" : "Circle destination"}
            onClick={() => deps.show.cycleCueDestinationShape(shown.cueId)}
          >
            <CircleIcon size={14} />
          </button>
          <button
            type="button"
            className="label-control"
            title="Clear cue destination"
            onClick={() => {
              deps.show.clearCueDestination(shown.cueId);
              services.warnings.schedule();
              setShown(undefined);
              setFresh(undefined);
            }}
          >
            <CloseIcon size={14} />
          </button>
          <button
            type="button"
            className="label-control"
            title={drawing.cueById.get(shown.cueId)?.cueDestinationStrikethrough ? "Remove strikethrough" : "Strikethrough"}
            onClick={() => deps.show.toggleCueDestinationStrikethrough(shown.cueId)}
          >
            <StrikeIcon size={14} />
          </button>
        </div>
      ) : null}
    </div>
  );
}

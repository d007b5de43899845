// One widget of a layout: placed by its anchored position, sized, and while
// editable moved by its top band, resized from its right and bottom edges
// and removed by its button. Its content takes the pointer even when the
// frame does not.
import { memo, useRef, useState } from "react";

import type { WidgetInstance } from "../../replica/types";
import { useShowActions } from "../hooks";
import { CloseIcon } from "../script_view/icons";
import { catalogueEntry, type LayoutTarget } from "./catalogue";
import { edgesOf, keepInside, positionAfterMove, readPosition, readSize, resized, type Extent, type Rect } from "./layout_rules";
import { WidgetContent } from "./WidgetContent";

type Gesture = "move" | "right" | "bottom" | "corner";

export interface WidgetFrameProps {
  widget: WidgetInstance;
  target: LayoutTarget;
  editable: boolean;
  // Its place in the layout's list, which is the drawing order; the last is on top.
  stackIndex: number;
  onTop: boolean;
  // The canvas the widget lives in, and the page (the window's inner size) its position is anchored to.
  canvas: Extent;
  page: Extent;
}

export const WidgetFrame = memo(function WidgetFrame({ widget, target, editable, stackIndex, onTop, canvas, page }: WidgetFrameProps) {
  const show = useShowActions();
  const entry = catalogueEntry(widget.widgetType);
  const stored: Rect = { ...edgesOf(readPosition(widget.position), page), ...readSize(widget.size, entry.minimumSize) };
  const [live, setLive] = useState<Rect | null>(null);
  const rect = keepInside(live ?? stored, canvas);
  const latest = useRef(rect);
  latest.current = rect;

  const toFront = () => {
    if (!onTop) show.bringWidgetToFront(widget.id, target);
  };

  const start = (gesture: Gesture) => (event: React.PointerEvent<HTMLElement>) => {
    if (!editable || event.button !== 0) return;
    if (gesture === "move" && (event.target as Element).closest(".widget-interactive-control")) return;
    event.preventDefault();
    event.stopPropagation();
    toFront();
    // On the window: bringing the widget to the front moves its element, which would lose a pointer capture.
    const pointer = event.pointerId;
    let moved = false;
    const from = { x: event.clientX, y: event.clientY, rect: latest.current };
    const move = (step: PointerEvent) => {
      if (step.pointerId !== pointer) return;
      moved = true;
      const dx = step.clientX - from.x;
      const dy = step.clientY - from.y;
      const next =
        gesture === "move"
          ? keepInside({ ...from.rect, left: from.rect.left + dx, top: from.rect.top + dy }, canvas)
          : resized(from.rect, gesture === "bottom" ? 0 : dx, gesture === "right" ? 0 : dy, entry.minimumSize, canvas);
      setLive(next);
    };
    const end = (ended: PointerEvent) => {
      if (ended.pointerId !== pointer) return;
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", end);
      window.removeEventListener("pointercancel", end);
      const final = latest.current;
      setLive(null);
      if (!moved) return;
      if (gesture === "move") show.setWidgetPosition(widget.id, positionAfterMove(final.left, final.top, page), target);
      else show.setWidgetSize(widget.id, { width: Math.round(final.width), height: Math.round(final.height) }, target);
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", end);
    window.addEventListener("pointercancel", end);
  };

  return (
    <div
      className="widget-frame"
      data-widget-id={widget.id}
      data-widget-kind={entry.label}
      data-editable={editable || undefined}
      data-moving={live !== null || undefined}
      style={{ left: rect.left, top: rect.top, width: rect.width, height: rect.height, zIndex: stackIndex + 1 }}
      onPointerDownCapture={editable ? toFront : undefined}
    >
      <div className="widget-band" onPointerDown={editable ? start("move") : undefined}>
        {editable ? (
          <>
            <span className="widget-drag-handle" title={`Move ${entry.label}`} />
            <button
              type="button"
              className="widget-remove widget-interactive-control"
              title="Remove widget"
              aria-label="Remove widget"
              onClick={() => show.deleteWidget(widget.id, target)}
            >
              <CloseIcon size={14} />
            </button>
          </>
        ) : null}
      </div>
      <div className="widget-body">
        <WidgetContent widgetType={widget.widgetType} widgetId={widget.id} target={target} editable={editable} />
      </div>
      {editable && entry.resizeable ? (
        <>
          <span className="widget-resize widget-resize-right" onPointerDown={start("right")} />
          <span className="widget-resize widget-resize-bottom" onPointerDown={start("bottom")} />
          <span className="widget-resize widget-resize-corner" onPointerDown={start("corner")} title="Resize" />
        </>
      ) : null}
    </div>
  );
});

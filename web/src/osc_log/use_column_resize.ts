// The user's column widths: absent until a separator is first moved, by
// dragging (a cancelled drag puts back the widths it started from) or with
// the arrow keys on a focused separator.
import { useRef, useState, type KeyboardEvent, type PointerEvent } from "react";

import { COLUMN_MIN_WIDTHS, RESIZE_KEY_STEP, resizeColumns } from "./osc_log_model";

interface Drag {
  column: number;
  startX: number;
  start: number[];
}

export function useColumnResize(measure: () => number[]) {
  const [widths, setWidths] = useState<number[]>();
  const drag = useRef<Drag>();

  const move = (column: number, start: number[], delta: number) =>
    setWidths(resizeColumns(start, COLUMN_MIN_WIDTHS, column, delta));
  const cancel = () => {
    if (!drag.current) return;
    setWidths(drag.current.start);
    drag.current = undefined;
  };

  const separatorProps = (column: number) => ({
    onPointerDown: (e: PointerEvent<HTMLElement>) => {
      if (e.button !== 0) return;
      e.preventDefault();
      e.currentTarget.setPointerCapture?.(e.pointerId);
      drag.current = { column, startX: e.clientX, start: measure() };
    },
    onPointerMove: (e: PointerEvent<HTMLElement>) => {
      const d = drag.current;
      if (d && d.column === column) move(column, d.start, e.clientX - d.startX);
    },
    onPointerUp: () => {
      drag.current = undefined;
    },
    onPointerCancel: cancel,
    onKeyDown: (e: KeyboardEvent<HTMLElement>) => {
      if (e.key === "Escape") return cancel();
      const step = e.key === "ArrowRight" ? RESIZE_KEY_STEP : e.key === "ArrowLeft" ? -RESIZE_KEY_STEP : 0;
      if (step === 0) return;
      e.preventDefault();
      move(column, measure(), step);
    },
  });

  return { widths, separatorProps };
}

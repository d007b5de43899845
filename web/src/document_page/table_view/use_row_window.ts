// The rows the table draws: those in and near the visible part of the
// scrolling area (rows have one fixed height), plus the row that holds the
// focus and the rows with an open pop-up, so that a field being edited or a
// menu in use is never taken away, nor handed to another cue, while scrolling.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";

export const OVERSCAN_ROWS = 6;
// The window moves only once fewer rows than this are drawn beyond the view,
// so a scroll of a few rows draws its new rows in one go rather than frame by frame.
export const MIN_OVERSCAN_ROWS = 2;

export interface RowWindow {
  first: number;
  // One past the last.
  end: number;
}

export function rowWindow(scrollTop: number, viewHeight: number, rowHeight: number, count: number, overscan = OVERSCAN_ROWS): RowWindow {
  if (count === 0 || rowHeight <= 0) return { first: 0, end: 0 };
  const first = Math.max(0, Math.floor(scrollTop / rowHeight) - overscan);
  const end = Math.min(count, Math.ceil((scrollTop + Math.max(viewHeight, rowHeight)) / rowHeight) + overscan);
  return { first: Math.min(first, end), end };
}

// The window after a scroll: the previous one while it still covers the view
// with a margin, else one centred again on the view.
export function nextRowWindow(previous: RowWindow, scrollTop: number, viewHeight: number, rowHeight: number, count: number): RowWindow {
  const needed = rowWindow(scrollTop, viewHeight, rowHeight, count, MIN_OVERSCAN_ROWS);
  const covers = previous.first <= needed.first && previous.end >= needed.end && previous.end <= count && needed.end > needed.first;
  return covers ? previous : rowWindow(scrollTop, viewHeight, rowHeight, count);
}

export interface ShownRows extends RowWindow {
  // The scrolling element's inner width.
  width: number;
}

const sameShownRows = (a: ShownRows, b: ShownRows) => a.first === b.first && a.end === b.end && a.width === b.width;

// The rows in and near view of the scrolling element, read once per frame at
// most; the table redraws only when the window or the width changes, not on
// every scrolled pixel.
export function useShownRows(element: HTMLElement | null, rowHeight: number, count: number): ShownRows {
  const [shown, setShown] = useState<ShownRows>({ first: 0, end: 0, width: 0 });
  const frame = useRef(0);
  const read = useCallback(() => {
    frame.current = 0;
    if (!element) return;
    setShown((previous) => {
      const next = { ...nextRowWindow(previous, element.scrollTop, element.clientHeight, rowHeight, count), width: element.clientWidth };
      return sameShownRows(previous, next) ? previous : next;
    });
  }, [element, rowHeight, count]);
  useEffect(() => {
    if (!element) return undefined;
    const schedule = () => {
      if (frame.current === 0) frame.current = requestAnimationFrame(read);
    };
    read();
    element.addEventListener("scroll", schedule, { passive: true });
    const observer = new ResizeObserver(read);
    observer.observe(element);
    return () => {
      element.removeEventListener("scroll", schedule);
      observer.disconnect();
      if (frame.current !== 0) cancelAnimationFrame(frame.current);
      frame.current = 0;
    };
  }, [element, read]);
  return shown;
}

// The cues whose rows hold an open pop-up, and how a row holds one until
// the answered release is called (each hold once).
export function useHeldRows(): { heldRows: ReadonlySet<string>; holdRow: (cueId: string) => () => void } {
  const [holds, setHolds] = useState<ReadonlyMap<string, number>>(new Map());
  const holdRow = useCallback((cueId: string) => {
    const change = (by: number) =>
      setHolds((current) => {
        const next = new Map(current);
        const count = (next.get(cueId) ?? 0) + by;
        if (count > 0) next.set(cueId, count);
        else next.delete(cueId);
        return next;
      });
    change(1);
    let released = false;
    return () => {
      if (released) return;
      released = true;
      change(-1);
    };
  }, []);
  const heldRows = useMemo(() => new Set(holds.keys()), [holds]);
  return { heldRows, holdRow };
}

// The id of the row whose element holds the focus (kept while it does).
export function useFocusedRow(): { focusedRow: string | null; onFocus: (event: React.FocusEvent) => void; onBlur: (event: React.FocusEvent) => void } {
  const [focusedRow, setFocusedRow] = useState<string | null>(null);
  const rowOf = (target: EventTarget | null) => (target instanceof Element ? (target.closest("[data-row-cue]") as HTMLElement | null)?.dataset.rowCue : undefined) ?? null;
  const onFocus = useCallback((event: React.FocusEvent) => setFocusedRow(rowOf(event.target)), []);
  const onBlur = useCallback((event: React.FocusEvent) => {
    if (rowOf(event.relatedTarget) === null) setFocusedRow(null);
  }, []);
  return { focusedRow, onFocus, onBlur };
}

// The rows the table draws: those in and near the visible part of the
// scrolling area (rows have one fixed height), plus the row that holds the
// focus, so that a field being edited is never taken away while scrolling.
import { useCallback, useEffect, useRef, useState } from "react";

export const OVERSCAN_ROWS = 6;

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

export interface ScrollState {
  scrollTop: number;
  height: number;
  width: number;
}

// The scrolling element's offset and size, updated once per frame at most.
export function useScrollState(element: HTMLElement | null): ScrollState {
  const [state, setState] = useState<ScrollState>({ scrollTop: 0, height: 0, width: 0 });
  const frame = useRef(0);
  const read = useCallback(() => {
    frame.current = 0;
    if (!element) return;
    setState((previous) => {
      const next = { scrollTop: element.scrollTop, height: element.clientHeight, width: element.clientWidth };
      return previous.scrollTop === next.scrollTop && previous.height === next.height && previous.width === next.width ? previous : next;
    });
  }, [element]);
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
  return state;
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

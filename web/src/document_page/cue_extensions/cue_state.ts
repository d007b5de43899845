// State that belongs to one cue. A table row's controls stay in place while
// the row shows cue after cue; what a control holds for its cue (an open
// menu, a text being edited, a test run's outcome) must never turn up on
// another cue's row, nor come back when the first cue returns to that row:
// it starts afresh whenever the control's cue changes, and a setter kept
// from an earlier cue (a test run answering late) changes nothing shown.
import { useCallback, useReducer, useRef } from "react";

export function useCueState<T>(cueId: string, initial: T | (() => T)): [T, (value: T) => void] {
  const held = useRef<{ cueId: string; value: T } | undefined>(undefined);
  const [, redraw] = useReducer((count: number) => count + 1, 0);
  if (held.current?.cueId !== cueId) held.current = { cueId, value: typeof initial === "function" ? (initial as () => T)() : initial };
  const set = useCallback(
    (value: T) => {
      // Setting what it already holds redraws nothing (a strip's fade is read again each time its row shows another cue).
      if (held.current?.cueId !== cueId || Object.is(held.current.value, value)) return;
      held.current = { cueId, value };
      redraw();
    },
    [cueId],
  );
  return [held.current.value, set];
}

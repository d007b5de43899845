// A press that becomes a drag: after 5 px of movement, or after a 200 ms
// press that moved at most 10 px. Escape cancels a drag; a press that never
// became one is a click.

export const DRAG_DISTANCE = 5;
export const LONG_PRESS_MS = 200;
export const LONG_PRESS_SLACK = 10;

export interface GesturePoint {
  clientX: number;
  clientY: number;
  shiftKey: boolean;
}

export interface GestureHandlers {
  onStart?(start: GesturePoint, at: GesturePoint): void;
  onMove?(at: GesturePoint): void;
  onEnd?(at: GesturePoint, cancelled: boolean): void;
  onClick?(at: GesturePoint): void;
}

const pointOf = (event: PointerEvent | React.PointerEvent | MouseEvent): GesturePoint => ({
  clientX: event.clientX,
  clientY: event.clientY,
  shiftKey: event.shiftKey,
});

// Whether a press has become a drag.
export function becomesDrag(dx: number, dy: number, heldMs: number): boolean {
  const distance = Math.hypot(dx, dy);
  return distance > DRAG_DISTANCE || (heldMs >= LONG_PRESS_MS && distance <= LONG_PRESS_SLACK);
}

// Follows one press from its pointerdown; answers the way to abandon it.
export function followPress(down: React.PointerEvent | PointerEvent, handlers: GestureHandlers): () => void {
  const start = pointOf(down);
  const startedAt = performance.now();
  let last = start;
  let dragging = false;
  let shift = start.shiftKey;

  const begin = () => {
    if (dragging) return;
    dragging = true;
    handlers.onStart?.(start, last);
  };
  const timer = setTimeout(() => {
    if (becomesDrag(last.clientX - start.clientX, last.clientY - start.clientY, LONG_PRESS_MS)) begin();
  }, LONG_PRESS_MS);

  const move = (event: PointerEvent) => {
    last = { ...pointOf(event), shiftKey: event.shiftKey || shift };
    if (!dragging && becomesDrag(last.clientX - start.clientX, last.clientY - start.clientY, performance.now() - startedAt)) begin();
    if (dragging) handlers.onMove?.(last);
  };
  const up = (event: PointerEvent) => {
    last = { ...pointOf(event), shiftKey: event.shiftKey };
    finish(false);
  };
  const key = (event: KeyboardEvent) => {
    shift = event.shiftKey;
    if (event.key === "Escape" && dragging) {
      event.preventDefault();
      event.stopPropagation();
      finish(true);
    } else if (event.key === "Shift" && dragging) {
      last = { ...last, shiftKey: event.type === "keydown" };
      handlers.onMove?.(last);
    }
  };
  const cancel = () => finish(true);

  function stop() {
    clearTimeout(timer);
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", up);
    window.removeEventListener("pointercancel", cancel);
    window.removeEventListener("keydown", key, true);
    window.removeEventListener("keyup", key, true);
  }
  function finish(cancelled: boolean) {
    stop();
    if (dragging) handlers.onEnd?.(last, cancelled);
    else if (!cancelled) handlers.onClick?.(last);
  }

  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", up);
  window.addEventListener("pointercancel", cancel);
  window.addEventListener("keydown", key, true);
  window.addEventListener("keyup", key, true);
  return stop;
}

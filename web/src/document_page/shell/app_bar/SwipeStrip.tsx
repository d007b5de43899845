// The app bar of a narrow window in edit mode: one strip of two halves (the
// view half, the edit half) swiped sideways. A swipe begins after a movement
// of more than 8 px or at a speed of 0.35 px per ms; released, the strip
// settles on the half nearest to where it would be 120 ms later at the
// swipe's speed. Beginning a swipe closes the add-cue column and the bar's
// pop-ups, which would otherwise hang over a half that slides away.
import { useEffect, useRef, useState, type ReactNode } from "react";

import { useWindowRule } from "../../page_services";
import { dismissAppBarPopups, setAddCueColumnOpen } from "../../window_state/window_state";

export const SWIPE_START_DISTANCE = 8;
export const SWIPE_START_SPEED = 0.35;
export const SWIPE_PROJECTION_MS = 120;
// How far back the swipe's speed is measured.
const SPEED_WINDOW_MS = 80;

export type StripHalf = 0 | 1;

// The half a strip `width` wide settles on from a shift of `offset` px (0 shows the first half, -width the second) moving at `speed` px per ms.
export function settledHalf(offset: number, speed: number, width: number): StripHalf {
  const projected = offset + speed * SWIPE_PROJECTION_MS;
  return -projected >= width / 2 ? 1 : 0;
}

interface Sample {
  x: number;
  time: number;
}

function speedOf(samples: readonly Sample[]): number {
  const last = samples[samples.length - 1]!;
  const first = samples.find((sample) => last.time - sample.time <= SPEED_WINDOW_MS) ?? last;
  return last.time > first.time ? (last.x - first.x) / (last.time - first.time) : 0;
}

export function SwipeStrip({ halves }: { halves: [ReactNode, ReactNode] }) {
  const rule = useWindowRule();
  const root = useRef<HTMLDivElement>(null);
  const [half, setHalf] = useState<StripHalf>(0);
  const [dragOffset, setDragOffset] = useState<number | undefined>(undefined);
  const press = useRef<{ pointerId: number; startX: number; base: number; samples: Sample[]; swiping: boolean } | undefined>(undefined);

  useEffect(() => {
    const element = root.current;
    if (!element) return undefined;
    const width = () => element.clientWidth;
    const clamp = (offset: number) => Math.min(0, Math.max(-width(), offset));

    const down = (event: PointerEvent) => {
      if (!event.isPrimary || event.button !== 0) return;
      press.current = { pointerId: event.pointerId, startX: event.clientX, base: -half * width(), samples: [{ x: event.clientX, time: event.timeStamp }], swiping: false };
    };
    const move = (event: PointerEvent) => {
      const current = press.current;
      if (!current || event.pointerId !== current.pointerId) return;
      current.samples.push({ x: event.clientX, time: event.timeStamp });
      if (current.samples.length > 32) current.samples.shift();
      const moved = event.clientX - current.startX;
      if (!current.swiping && (Math.abs(moved) > SWIPE_START_DISTANCE || Math.abs(speedOf(current.samples)) >= SWIPE_START_SPEED)) {
        current.swiping = true;
        element.setPointerCapture?.(event.pointerId);
        rule(setAddCueColumnOpen, false);
        rule(dismissAppBarPopups);
      }
      if (current.swiping) setDragOffset(clamp(current.base + moved));
    };
    const up = (event: PointerEvent) => {
      const current = press.current;
      if (!current || event.pointerId !== current.pointerId) return;
      press.current = undefined;
      if (!current.swiping) return;
      current.samples.push({ x: event.clientX, time: event.timeStamp });
      setHalf(settledHalf(clamp(current.base + event.clientX - current.startX), speedOf(current.samples), width()));
      setDragOffset(undefined);
      // The click that ends a swipe is not a press of the button it ends on.
      const swallow = (click: MouseEvent) => {
        click.stopPropagation();
        click.preventDefault();
      };
      window.addEventListener("click", swallow, { capture: true, once: true });
      window.setTimeout(() => window.removeEventListener("click", swallow, { capture: true }), 0);
    };
    const cancel = (event: PointerEvent) => {
      if (press.current?.pointerId !== event.pointerId) return;
      press.current = undefined;
      setDragOffset(undefined);
    };
    element.addEventListener("pointerdown", down);
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("pointercancel", cancel);
    return () => {
      element.removeEventListener("pointerdown", down);
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("pointercancel", cancel);
    };
  }, [half, rule]);

  const shift = dragOffset !== undefined ? `${dragOffset}px` : `${-half * 100}%`;
  return (
    <div ref={root} className="bar-strip" data-half={half === 0 ? "view" : "edit"} data-swiping={dragOffset !== undefined || undefined}>
      <div className="bar-strip-track" style={{ transform: `translateX(${shift})` }}>
        <div className="bar-half" aria-hidden={half !== 0 && dragOffset === undefined}>
          {halves[0]}
        </div>
        <div className="bar-half" aria-hidden={half !== 1 && dragOffset === undefined}>
          {halves[1]}
        </div>
      </div>
    </div>
  );
}

// A cue's extensions as one control each, in list order. In the table
// (compact) they sit in pills on a strip that scrolls sideways (by a touchpad
// or the mouse wheel) and fades at the side that has more; elsewhere they
// stand in a right-aligned row.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import type { Cue } from "../../replica/types";
import { ClockControl } from "./ClockControl";
import { useCueState } from "./cue_state";
import { indexedExtensions, type IndexedExtension } from "./extension_model";
import { FlagControl } from "./FlagControl";
import { OscControl } from "./OscControl";
import { TimerControl } from "./TimerControl";

export interface ExtensionStripProps {
  cue: Cue;
  editing: boolean;
  compact?: boolean;
  dimmed?: boolean;
}

function Control({ cue, extension, editing, compact }: { cue: Cue; extension: IndexedExtension; editing: boolean; compact: boolean }) {
  switch (extension.kind) {
    case "flag":
      return <FlagControl cue={cue} body={extension.body} answersNoteRequests={compact} />;
    case "timer":
      return <TimerControl cue={cue} extension={extension} editing={editing} />;
    case "osc":
      return <OscControl cue={cue} extension={extension} editing={editing} />;
    case "clock":
      return <ClockControl cueId={cue.id} extension={extension} editing={editing} />;
  }
}

type Fade = "left" | "right" | "both" | undefined;

// Which sides of a sideways-scrolling strip have more to show (within 1 px counts as the end).
export function fadeOf(scrollLeft: number, clientWidth: number, scrollWidth: number): Fade {
  const left = scrollLeft > 1;
  const right = scrollLeft + clientWidth < scrollWidth - 1;
  return left && right ? "both" : left ? "left" : right ? "right" : undefined;
}

// One observer for every strip: a table draws dozens, and they change cues
// as it scrolls. Observing a strip again has it reported once more after
// the next layout, which is how a strip whose content changed (while its
// own size may not have) reads its fade without forcing a layout.
const fadeChecks = new WeakMap<Element, () => void>();
let stripObserver: ResizeObserver | undefined;

function observeStrip(element: Element, check: () => void): () => void {
  stripObserver ??= new ResizeObserver((entries) => {
    for (const entry of entries) fadeChecks.get(entry.target)?.();
  });
  fadeChecks.set(element, check);
  stripObserver.observe(element);
  return () => {
    stripObserver?.unobserve(element);
    fadeChecks.delete(element);
  };
}

function observeStripAgain(element: Element): void {
  stripObserver?.unobserve(element);
  stripObserver?.observe(element);
}

function useFade(element: HTMLElement | null, cueId: string, count: number): Fade {
  // A strip taken over by another cue shows no fade until it is read again.
  const [fade, setFade] = useCueState<Fade>(cueId, undefined);
  const latest = useRef(setFade);
  latest.current = setFade;
  const shown = useRef({ cueId, count, fade });
  useEffect(() => {
    if (!element) return undefined;
    // Read when the layout is done (the observer also reports once at the start), never forcing one.
    const check = () => latest.current(fadeOf(element.scrollLeft, element.clientWidth, element.scrollWidth));
    element.addEventListener("scroll", check, { passive: true });
    const stop = observeStrip(element, check);
    return () => {
      element.removeEventListener("scroll", check);
      stop();
    };
  }, [element]);
  useLayoutEffect(() => {
    const previous = shown.current;
    shown.current = { cueId, count, fade };
    if (!element || (previous.cueId === cueId && previous.count === count)) return;
    if (previous.cueId !== cueId) {
      // Another cue's strip starts at its beginning (a strip scrolled sideways shows a fade at its left).
      if (previous.fade === "left" || previous.fade === "both") element.scrollLeft = 0;
    } else if (count > previous.count) {
      // A new extension scrolls into view at the end.
      element.scrollTo({ left: element.scrollWidth, behavior: "smooth" });
    }
    observeStripAgain(element);
  }, [element, cueId, count, fade]);
  return fade;
}

// A mouse wheel turned over a strip that has more to show in that direction
// moves it sideways one pill a notch, each pill coming to the strip's start
// (a strip without a scroll bar could otherwise be moved only by a touchpad);
// at its ends the wheel scrolls the page as usual. `starts` are the pills'
// left edges within the strip's content; answers the new scroll position, or
// undefined at that end.
export function nextPillStop(starts: readonly number[], scrollLeft: number, room: number, forward: boolean): number | undefined {
  if (forward ? scrollLeft >= room - 1 : scrollLeft <= 1) return undefined;
  const stop = forward ? starts.find((start) => start > scrollLeft + 1) : [...starts].reverse().find((start) => start < scrollLeft - 1);
  return Math.max(0, Math.min(room, stop ?? (forward ? room : 0)));
}

// Wheel movement (pixels) that makes one notch; a touchpad's small steps add up to it.
const NOTCH = 24;

function useWheelSideways(element: HTMLElement | null): void {
  useEffect(() => {
    if (!element) return undefined;
    let gathered = 0;
    const wheel = (event: WheelEvent) => {
      if (event.deltaY === 0 || Math.abs(event.deltaX) >= Math.abs(event.deltaY)) return;
      const room = element.scrollWidth - element.clientWidth;
      const forward = event.deltaY > 0;
      const origin = element.getBoundingClientRect().left - element.scrollLeft;
      const starts = [...element.children].map((pill) => pill.getBoundingClientRect().left - origin);
      const stop = nextPillStop(starts, element.scrollLeft, room, forward);
      if (stop === undefined) return;
      event.preventDefault();
      gathered = Math.sign(gathered) === Math.sign(event.deltaY) ? gathered + event.deltaY * (event.deltaMode === 0 ? 1 : NOTCH) : event.deltaY * (event.deltaMode === 0 ? 1 : NOTCH);
      if (Math.abs(gathered) < NOTCH) return;
      gathered = 0;
      element.scrollLeft = stop;
    };
    element.addEventListener("wheel", wheel, { passive: false });
    return () => element.removeEventListener("wheel", wheel);
  }, [element]);
}

export function ExtensionStrip({ cue, editing, compact = false, dimmed = false }: ExtensionStripProps) {
  const extensions = indexedExtensions(cue);
  const [strip, setStrip] = useState<HTMLDivElement | null>(null);
  const fade = useFade(compact ? strip : null, cue.id, extensions.length);
  useWheelSideways(compact ? strip : null);
  // In the table the strip stays in place, empty or not, as its row changes cues.
  if (extensions.length === 0 && !compact) return null;
  return (
    <div
      ref={setStrip}
      className="extension-strip"
      hidden={extensions.length === 0}
      data-compact={compact || undefined}
      data-fade={fade}
      data-dimmed={dimmed || undefined}
      role="group"
      aria-label="Cue extensions"
    >
      {extensions.map((extension) => (
        <span key={`${extension.kind}-${extension.index}`} className="extension-pill" data-kind={extension.kind}>
          <Control cue={cue} extension={extension} editing={editing} compact={compact} />
        </span>
      ))}
    </div>
  );
}

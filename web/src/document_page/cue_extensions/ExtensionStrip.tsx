// A cue's extensions as one control each, in list order. In the table
// (compact) they sit in pills on a strip that scrolls sideways and fades at
// the side that has more; elsewhere they stand in a right-aligned row.
import { useEffect, useLayoutEffect, useRef, useState } from "react";

import type { Cue } from "../../replica/types";
import { ClockControl } from "./ClockControl";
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
      return <ClockControl extension={extension} editing={editing} />;
  }
}

type Fade = "left" | "right" | "both" | undefined;

// Which sides of a sideways-scrolling strip have more to show (within 1 px counts as the end).
export function fadeOf(scrollLeft: number, clientWidth: number, scrollWidth: number): Fade {
  const left = scrollLeft > 1;
  const right = scrollLeft + clientWidth < scrollWidth - 1;
  return left && right ? "both" : left ? "left" : right ? "right" : undefined;
}

function useFade(element: HTMLElement | null, count: number): Fade {
  const [fade, setFade] = useState<Fade>(undefined);
  const previous = useRef(count);
  useEffect(() => {
    if (!element) return undefined;
    // Read when the layout is done (the observer also reports once at the start), never forcing one.
    const check = () => setFade(fadeOf(element.scrollLeft, element.clientWidth, element.scrollWidth));
    element.addEventListener("scroll", check, { passive: true });
    const observer = new ResizeObserver(check);
    observer.observe(element);
    return () => {
      element.removeEventListener("scroll", check);
      observer.disconnect();
    };
  }, [element, count]);
  // A new extension scrolls into view at the end.
  useLayoutEffect(() => {
    if (element && count > previous.current) element.scrollTo({ left: element.scrollWidth, behavior: "smooth" });
    previous.current = count;
  }, [element, count]);
  return fade;
}

export function ExtensionStrip({ cue, editing, compact = false, dimmed = false }: ExtensionStripProps) {
  const extensions = indexedExtensions(cue);
  const [strip, setStrip] = useState<HTMLDivElement | null>(null);
  const fade = useFade(compact ? strip : null, extensions.length);
  if (extensions.length === 0) return null;
  return (
    <div
      ref={setStrip}
      className="extension-strip"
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

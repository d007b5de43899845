// While an arrow is drawn or the script is annotated, the page dims except
// where the gesture may end: the PDF pages (and, for an arrow, the cue
// pages) and the viewer's editor toolbars. In annotation editing a press on
// the dimmed part ends it.
import { useEffect, useState } from "react";

import { usePageServices, useViewContext, useWindowState } from "../page_services";
import { setPdfAnnotationModeActive } from "../window_state/window_state";

interface Hole {
  x: number;
  y: number;
  width: number;
  height: number;
}

const HOLE_SELECTORS = {
  pdfAnnotation: ".pdfViewer .page, .editToolbar, .annotation-tools",
  cueArrow: ".pdfViewer .page, .virtual-cue-page",
} as const;

function visibleHoles(frame: HTMLElement, selector: string): Hole[] {
  const view = frame.getBoundingClientRect();
  const holes: Hole[] = [];
  for (const element of document.querySelectorAll(selector)) {
    const rect = element.getBoundingClientRect();
    const inFrame = frame.contains(element);
    const left = inFrame ? Math.max(rect.left, view.left) : rect.left;
    const top = inFrame ? Math.max(rect.top, view.top) : rect.top;
    const right = inFrame ? Math.min(rect.right, view.right) : rect.right;
    const bottom = inFrame ? Math.min(rect.bottom, view.bottom) : rect.bottom;
    if (right > left && bottom > top) holes.push({ x: left, y: top, width: right - left, height: bottom - top });
  }
  return holes;
}

export function DimmingLayer() {
  const mode = useWindowState((state) => state.pdfInteractionMode);
  const context = useViewContext();
  const services = usePageServices();
  const [holes, setHoles] = useState<Hole[]>([]);
  const [size, setSize] = useState({ width: window.innerWidth, height: window.innerHeight });
  const active = mode !== "none" && context !== undefined;

  useEffect(() => {
    if (!active || !context) return undefined;
    let frame = 0;
    const measure = () => {
      frame = 0;
      setHoles(visibleHoles(context.frame, HOLE_SELECTORS[mode as keyof typeof HOLE_SELECTORS]));
      setSize({ width: window.innerWidth, height: window.innerHeight });
    };
    const schedule = () => {
      if (frame === 0) frame = requestAnimationFrame(measure);
    };
    measure();
    context.frame.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", schedule);
    const stop = context.viewer.subscribe(schedule);
    return () => {
      context.frame.removeEventListener("scroll", schedule);
      window.removeEventListener("resize", schedule);
      stop();
      cancelAnimationFrame(frame);
    };
  }, [active, context, mode]);

  const path = [
    `M0 0H${size.width}V${size.height}H0Z`,
    ...holes.map((hole) => `M${hole.x} ${hole.y}h${hole.width}v${hole.height}h${-hole.width}Z`),
  ].join(" ");
  return (
    <svg className="dimming-layer" data-active={active || undefined} width={size.width} height={size.height} aria-hidden="true">
      <defs>
        <filter id="dimming-soft-edge" x="-5%" y="-5%" width="110%" height="110%">
          <feGaussianBlur stdDeviation="5" />
        </filter>
      </defs>
      <path
        d={path}
        fillRule="evenodd"
        filter="url(#dimming-soft-edge)"
        onPointerDown={() => {
          if (mode === "pdfAnnotation") services.window.update((state) => setPdfAnnotationModeActive(state, false));
        }}
      />
    </svg>
  );
}

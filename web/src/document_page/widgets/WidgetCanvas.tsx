// The widgets of one stored layout, drawn in list order on a canvas that
// measures itself; the page size (the window's inner size) anchors them.
import { useEffect, useRef, useState } from "react";

import { selectPerformanceLayout, selectWidgetsWindowLayout } from "../../replica/selectors";
import type { WidgetInstance } from "../../replica/types";
import { useShow } from "../hooks";
import type { LayoutTarget } from "./catalogue";
import type { Extent } from "./layout_rules";
import { WidgetFrame } from "./WidgetFrame";

const NO_WIDGETS: WidgetInstance[] = [];

export function useLayoutWidgets(target: LayoutTarget): WidgetInstance[] {
  return useShow((show, user) => {
    const layout = target === "widgetsWindow" ? selectWidgetsWindowLayout(show, user) : selectPerformanceLayout(show, user);
    return Array.isArray(layout.widgets) ? layout.widgets : NO_WIDGETS;
  });
}

function usePageSize(): Extent {
  const [size, setSize] = useState<Extent>(() => ({ width: window.innerWidth, height: window.innerHeight }));
  useEffect(() => {
    const resize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", resize);
    return () => window.removeEventListener("resize", resize);
  }, []);
  return size;
}

export function WidgetCanvas({ target, editable, className }: { target: LayoutTarget; editable: boolean; className: string }) {
  const widgets = useLayoutWidgets(target);
  const page = usePageSize();
  const element = useRef<HTMLDivElement>(null);
  const [canvas, setCanvas] = useState<Extent | null>(null);
  useEffect(() => {
    const node = element.current;
    if (!node) return undefined;
    const measure = () => setCanvas({ width: node.clientWidth, height: node.clientHeight });
    const observer = new ResizeObserver(measure);
    observer.observe(node);
    measure();
    return () => observer.disconnect();
  }, []);
  const valid = widgets.filter((widget) => typeof widget?.id === "string");
  // The elements keep the order the widgets first appeared in and stack by
  // z-index: bringing a widget to the front must not move its element, or a
  // press on it would lose its click.
  const seen = useRef(new Map<string, number>());
  for (const widget of valid) if (!seen.current.has(widget.id)) seen.current.set(widget.id, seen.current.size);
  const stable = valid.map((widget, index) => ({ widget, index })).sort((a, b) => seen.current.get(a.widget.id)! - seen.current.get(b.widget.id)!);
  return (
    <div className={className} ref={element} data-editable={editable || undefined}>
      {canvas
        ? stable.map(({ widget, index }) => (
            <WidgetFrame
              key={widget.id}
              widget={widget}
              target={target}
              editable={editable}
              stackIndex={index}
              onTop={index === valid.length - 1}
              canvas={canvas}
              page={page}
            />
          ))
        : null}
      {editable && valid.length === 0 ? <p className="widget-canvas-hint">Add a widget using the + button.</p> : null}
    </div>
  );
}

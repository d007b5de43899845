// The destination arrows over the pages: one path per drawn cue with a
// destination (and the arrow that follows the pointer while one is being
// placed), planned by the replica's arrow rules on the positions the cues,
// labels and pages have on screen, at most once per animation frame.
import { useEffect, useRef, useState } from "react";

import { PAGE_TO_SCREEN } from "../../replica/constants";
import { planArrowOverlay, type ArrowGeometry, type PlacingArrow, type PlannedArrow } from "../../replica/arrow_overlay";
import type { ScreenPoint } from "../../replica/geometry";
import type { Cue } from "../../replica/types";
import { pdfPointToContent, type PageLayout } from "../viewer/page_layout";
import type { ViewContext } from "../viewer/view_context";
import { CUE_COLUMN_GUTTER } from "./CueColumn";
import { useCueDrawing } from "./cue_drawing";
import { cuePage, isNearPage } from "./cue_selectors";

// Inside a marker's 4 px outline.
const OUTLINE_INSET = 2;

function relativeRect(element: Element | null, origin: DOMRect): DOMRect | undefined {
  if (!element) return undefined;
  const rect = element.getBoundingClientRect();
  return new DOMRect(rect.left - origin.left, rect.top - origin.top, rect.width, rect.height);
}

export function domArrowGeometry(context: ViewContext, layout: PageLayout, cueScale: number): ArrowGeometry {
  const { content } = context;
  const origin = content.getBoundingClientRect();
  const body = (cueId: string) =>
    relativeRect(content.querySelector(`.cue-slot[data-cue-id="${CSS.escape(cueId)}"] > *`), origin);
  const column = content.querySelector<HTMLElement>(".cue-column");
  const columnLeft = column ? column.offsetLeft + CUE_COLUMN_GUTTER : 0;
  const middle = (rect: DOMRect) => rect.top + rect.height / 2;
  return {
    markerStart: (cueId) => {
      const rect = body(cueId);
      return rect && { x: rect.left + OUTLINE_INSET, y: middle(rect) };
    },
    markerEnd: (cueId) => {
      const rect = body(cueId);
      return rect && { x: rect.right - OUTLINE_INSET, y: middle(rect) };
    },
    destinationMarker: (cueId) => {
      const rect = relativeRect(content.querySelector(`[data-destination-of="${CSS.escape(cueId)}"]`), origin);
      return rect && { x: rect.left, y: middle(rect) };
    },
    storedPosition: (cue: Cue) => {
      const page = cuePage(cue);
      const box = page === undefined ? undefined : layout.pages[page - 1];
      const position = cue.cuePosition;
      if (!box || !position) return undefined;
      const height = layout.metrics.heights[page! - 1] ?? 0;
      return {
        x: columnLeft + (position.x * PAGE_TO_SCREEN + 3 * cueScale) * layout.zoom + OUTLINE_INSET,
        y: box.top + (height - position.y) * PAGE_TO_SCREEN * layout.zoom,
      };
    },
    pagePoint: (point) => pdfPointToContent(layout, point) as ScreenPoint | undefined,
    pageBox: (page) => layout.pages[page - 1],
    firesWithLabelLeft: (cueId) =>
      relativeRect(content.querySelector(`.cue-slot[data-cue-id="${CSS.escape(cueId)}"] .cue-fires-with`), origin)?.left,
  };
}

export interface ArrowLayerProps {
  context: ViewContext | undefined;
  layout: PageLayout;
  currentPage: number;
  placing?: PlacingArrow;
  dragged?: ReadonlySet<string>;
  dragOffset?: ScreenPoint;
  // Changes whenever something the arrows end at moved without a store change.
  geometryVersion?: number;
}

export function ArrowLayer(props: ArrowLayerProps) {
  const { context, layout, currentPage, placing, dragged, dragOffset, geometryVersion } = props;
  const drawing = useCueDrawing();
  const [arrows, setArrows] = useState<PlannedArrow[]>([]);
  const frame = useRef(0);

  useEffect(() => {
    if (!context) return undefined;
    cancelAnimationFrame(frame.current);
    frame.current = requestAnimationFrame(() => {
      const near = drawing.cues.filter((cue) => isNearPage(cuePage(cue) ?? -99, currentPage));
      const planned = planArrowOverlay({
        cues: near,
        categories: drawing.categories,
        standbyStates: drawing.standbyStates,
        viewMode: drawing.viewMode,
        geometry: domArrowGeometry(context, layout, drawing.cueScale),
        dragged,
        dragOffset,
        placing,
      });
      setArrows(planned);
    });
    return () => cancelAnimationFrame(frame.current);
  }, [context, layout, currentPage, drawing, placing, dragged, dragOffset, geometryVersion]);

  const drawn = arrows.filter((arrow): arrow is Extract<PlannedArrow, { d: string }> => arrow.hidden === undefined);
  return (
    <svg className="arrow-layer" aria-hidden="true" data-arrows={drawn.length}>
      {drawn.map((arrow) => (
        <path
          key={arrow.cueId}
          d={arrow.d}
          stroke={arrow.color}
          style={{ strokeWidth: `calc(var(--cue-arrow-stroke-width) * ${arrow.width / 2})` }}
          opacity={arrow.opacity}
          fill="none"
          data-arrow-of={arrow.cueId}
        />
      ))}
    </svg>
  );
}

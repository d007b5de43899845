// Page labels and highlights at the cues' page destinations, drawn over the
// PDF pages in page pixels scaled by the zoom. Only destinations on pages
// near the current page (and those being edited) are drawn.
import { createContext, memo, useContext, useMemo, type CSSProperties } from "react";

import { PAGE_TO_SCREEN } from "../../replica/constants";
import { pageDestination } from "../../replica/destinations";
import type { PagePoint } from "../../replica/types";
import type { PageLayout } from "../viewer/page_layout";
import { useCueDrawing, type CueDrawing } from "./cue_drawing";
import { isNearPage } from "./cue_selectors";
import { drawnDestination, type DrawnDestination } from "./destination_labels";

export const LABEL_OFFSET_X = 10;
export const LABEL_OFFSET_Y = 20;
export const LABEL_FONT_SIZE = 16;

// How labels respond to the pointer (edit mode gives its own).
export interface DestinationInteraction {
  // Destinations drawn wherever their page is (being edited or just added).
  alwaysDrawn: readonly string[];
  // The label of a cue being pointed, drawn where the pointer is instead of at its destination.
  following?: { cueId: string; at: PagePoint };
  onLabelPointerDown?: (cueId: string, event: React.PointerEvent) => void;
  onHighlightPointerDown?: (cueId: string, event: React.PointerEvent) => void;
}

export const DestinationInteractionContext = createContext<DestinationInteraction>({ alwaysDrawn: [] });

function Highlight({ drawn, heightPoints }: { drawn: DrawnDestination; heightPoints: number }) {
  const interaction = useContext(DestinationInteractionContext);
  const { pagePosition: from, highlightPosition: to } = drawn.destination;
  if (!to || to.page !== from.page || !drawn.highlightColor) return null;
  const x1 = from.x * PAGE_TO_SCREEN;
  const y1 = (heightPoints - from.y) * PAGE_TO_SCREEN;
  const x2 = to.x * PAGE_TO_SCREEN;
  const y2 = (heightPoints - to.y) * PAGE_TO_SCREEN;
  const vertical = Math.abs(from.x - to.x) < 0.5;
  const style: CSSProperties = {
    left: Math.min(x1, x2) - (vertical ? 1 : 0),
    top: Math.min(y1, y2),
    width: vertical ? 2 : Math.abs(x2 - x1),
    height: Math.abs(y2 - y1),
    opacity: drawn.faded ? 0.5 : 1,
    ["--highlight-color" as string]: drawn.highlightColor,
  };
  const press = interaction.onHighlightPointerDown;
  return (
    <div
      className={vertical ? "destination-highlight destination-highlight-line" : "destination-highlight"}
      data-highlight-of={drawn.cueId}
      data-movable={press ? "" : undefined}
      style={style}
      onPointerDown={press && ((event) => press(drawn.cueId, event))}
    />
  );
}

function Label({ drawn, heightPoints, scale }: { drawn: DrawnDestination; heightPoints: number; scale: number }) {
  const interaction = useContext(DestinationInteractionContext);
  if (drawn.members.length === 0) return null;
  const point = drawn.destination.pagePosition;
  const fontSize = LABEL_FONT_SIZE * scale;
  const style: CSSProperties = {
    left: point.x * PAGE_TO_SCREEN + LABEL_OFFSET_X * scale,
    top: (heightPoints - point.y) * PAGE_TO_SCREEN - LABEL_OFFSET_Y * scale,
    fontSize,
    ["--label-outline" as string]: drawn.members[0]!.color,
    ["--label-stroke" as string]: `${Math.max(1.5, 2 * scale)}px`,
    ["--label-pad-y" as string]: `${4 * scale}px`,
    ["--label-pad-x" as string]: `${8 * scale}px`,
    ["--label-strike" as string]: `${Math.max(2, 0.15 * fontSize)}px`,
  };
  return (
    <div
      className="destination-label"
      data-destination-of={drawn.cueId}
      data-shape={drawn.shape === "circle" ? "circle" : undefined}
      data-strikethrough={drawn.strikethrough || undefined}
      style={style}
      onPointerDown={interaction.onLabelPointerDown && ((event) => interaction.onLabelPointerDown!(drawn.cueId, event))}
    >
      {drawn.members.map((member, index) => (
        <span key={member.cueId} className="destination-label-member" style={{ color: member.color, opacity: member.faded ? 0.5 : 1 }}>
          {index > 0 ? ", " : null}
          {member.text}
        </span>
      ))}
    </div>
  );
}

const DestinationPage = memo(function DestinationPage({
  page,
  layout,
  cueIds,
}: {
  page: number;
  layout: PageLayout;
  cueIds: readonly string[];
}) {
  const drawing = useCueDrawing();
  const { following } = useContext(DestinationInteractionContext);
  const box = layout.pages[page - 1];
  if (!box || cueIds.length === 0) return null;
  const heightPoints = layout.metrics.heights[page - 1] ?? 0;
  const drawn = cueIds.flatMap((id) => drawnDestination(id, drawing, false, following?.cueId === id ? following.at : undefined) ?? []);
  return (
    <div className="destination-page" data-page={page} style={{ left: box.left, top: box.top, width: box.width, height: box.height }}>
      <div
        className="destination-page-layer"
        style={{ width: box.width / layout.zoom, height: box.height / layout.zoom, transform: `scale(${layout.zoom})` }}
      >
        {drawn.map((item) => (
          <Highlight key={`h-${item.cueId}`} drawn={item} heightPoints={heightPoints} />
        ))}
        {drawn.map((item) => (
          <Label key={`l-${item.cueId}`} drawn={item} heightPoints={heightPoints} scale={drawing.destinationScale} />
        ))}
      </div>
    </div>
  );
});

// The cues with a page destination, by the page it is on (the label being
// pointed at its pointer's page), in cue order.
function destinationsByPage(cues: CueDrawing["cues"], following: DestinationInteraction["following"]): Map<number, string[]> {
  const byPage = new Map<number, string[]>();
  for (const cue of cues) {
    const page = following?.cueId === cue.id ? following.at.page : pageDestination(cue.cueDestination)?.pagePosition.page;
    if (page === undefined) continue;
    const list = byPage.get(page) ?? [];
    list.push(cue.id);
    byPage.set(page, list);
  }
  return byPage;
}

export function DestinationLayer({ layout, currentPage }: { layout: PageLayout; currentPage: number }) {
  const drawing = useCueDrawing();
  const { alwaysDrawn, following } = useContext(DestinationInteractionContext);
  // Kept while the cues are the same: a page that stays near keeps its list,
  // so that a change of the current page draws again only the pages that came
  // near or went.
  const allByPage = useMemo(() => destinationsByPage(drawing.cues, following), [drawing.cues, following]);
  const drawn: [number, readonly string[]][] = [];
  for (const [page, ids] of allByPage) {
    if (isNearPage(page, currentPage)) drawn.push([page, ids]);
    else if (alwaysDrawn.length > 0) {
      const kept = ids.filter((id) => alwaysDrawn.includes(id));
      if (kept.length > 0) drawn.push([page, kept]);
    }
  }
  return (
    <div className="destination-layer">
      {drawn.map(([page, ids]) => (
        <DestinationPage key={page} page={page} layout={layout} cueIds={ids} />
      ))}
    </div>
  );
}

// The cue column beside the pages: one virtual cue page per PDF page, at the
// same height and of the same size, whose cue layer (page pixels scaled by
// the zoom) holds the cues of that page. Only pages near the current page
// draw their cues, and until the first page is on screen only those exist.
import { createContext, memo, useContext, useLayoutEffect } from "react";

import type { Cue } from "../../replica/types";
import { useShow } from "../hooks";
import { useFirstPaintDone } from "../shell/first_paint";
import { markStart } from "../start_marks";
import type { CueInteraction } from "../slots";
import type { Box, PageLayout } from "../viewer/page_layout";
import { CueMarker } from "./CueMarker";
import { EMPTY_CUES, isNearPage, selectDrawnCuesByPage } from "./cue_selectors";

// The room left of the virtual cue pages, and what the column adds to the widest page.
export const CUE_COLUMN_GUTTER = 20;
export const CUE_COLUMN_EXTRA = 29;
export const CUE_COLUMN_MIN = 300;

export function cueColumnWidth(layout: PageLayout): number {
  const widest = layout.pages.reduce((max, box) => Math.max(max, box.width), 0);
  return Math.max(CUE_COLUMN_MIN, widest) + CUE_COLUMN_EXTRA;
}

export const CueInteractionContext = createContext<CueInteraction>({ expandedCues: [] });

interface VirtualCuePageProps {
  page: number;
  near: boolean;
  box: Box;
  zoom: number;
  heightPoints: number;
  cues: readonly Cue[];
  interaction: CueInteraction;
}

const VirtualCuePage = memo(function VirtualCuePage({ page, near, box, zoom, heightPoints, cues, interaction }: VirtualCuePageProps) {
  const width = box.width / zoom;
  // An expanded cue is drawn above the others by its z-index; the DOM order
  // stays put, so that a press on a cue survives another cue closing.
  return (
    <div
      id={`VirtualCuePage${page}`}
      className="virtual-cue-page"
      data-page={page}
      data-near={near || undefined}
      style={{ left: CUE_COLUMN_GUTTER, top: box.top, width: box.width, height: box.height }}
    >
      <div
        id={`VirtualCuePageCueLayer${page}`}
        className="virtual-cue-page-layer"
        style={{ width, height: box.height / zoom, transform: `scale(${zoom})` }}
      >
        {cues.map((cue) => (
          <CueMarker
            key={cue.id}
            cue={cue}
            pageHeightPoints={heightPoints}
            pageWidth={width}
            expanded={interaction.expandedCues.includes(cue.id)}
            onOpen={interaction.onOpen}
            onPointerDown={interaction.onPointerDown}
            renderEditor={interaction.renderEditor}
          />
        ))}
      </div>
    </div>
  );
});

export function CueColumn({ layout, currentPage }: { layout: PageLayout; currentPage: number }) {
  // A new map when the cues or the categories change; compared by identity.
  const byPage = useShow(selectDrawnCuesByPage, Object.is);
  const interaction = useContext(CueInteractionContext);
  // Until the first page is on screen only the cue pages near it are made.
  const painted = useFirstPaintDone();
  const laidOut = layout.pages.length > 0;
  useLayoutEffect(() => {
    if (laidOut) markStart("script-view:cue-column-laid-out");
  }, [laidOut]);
  return (
    <div className="cue-column" style={{ width: cueColumnWidth(layout) }}>
      {layout.pages.map((box, index) => {
        const page = index + 1;
        const near = isNearPage(page, currentPage);
        if (!painted && !near) return null;
        return (
          <VirtualCuePage
            key={page}
            page={page}
            near={near}
            box={box}
            zoom={layout.zoom}
            heightPoints={layout.metrics.heights[index] ?? 0}
            cues={near ? (byPage.get(page) ?? EMPTY_CUES) : EMPTY_CUES}
            interaction={interaction}
          />
        );
      })}
    </div>
  );
}

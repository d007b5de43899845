// One cue on its cue page: the collapsed body (or, in edit mode, its open
// editor) placed at the cue's position, scaled by the show's cue scale about
// its left centre and kept inside the page's width.
import { memo, useContext, useLayoutEffect, useRef, type ReactNode } from "react";

import type { Cue } from "../../replica/types";
import { SlotsContext } from "../slots";
import { useWindowState } from "../page_services";
import { useCategoryForDrawing } from "../view_hooks";
import { CueBody, type CueFocusField } from "./CueBody";
import { firesWithText, isDimmed, useCueDrawing } from "./cue_drawing";
import { cuePagePixels, keepInsidePage } from "./cue_placement";

export interface CueMarkerProps {
  cue: Cue;
  pageHeightPoints: number;
  // The cue page's width in page pixels.
  pageWidth: number;
  expanded: boolean;
  onOpen?: (cueId: string, field: CueFocusField) => void;
  onPointerDown?: (cueId: string, event: React.PointerEvent) => void;
  renderEditor?: (cue: Cue) => ReactNode;
}

export const CueMarker = memo(function CueMarker({ cue, pageHeightPoints, pageWidth, expanded, onOpen, onPointerDown, renderEditor }: CueMarkerProps) {
  const drawing = useCueDrawing();
  const category = useCategoryForDrawing(cue.cueCategory);
  const slot = useRef<HTMLDivElement>(null);
  const place = cuePagePixels(cue, pageHeightPoints);
  const { cuePopover: Popover } = useContext(SlotsContext);
  const popover = useWindowState((state) =>
    state.flagPopoverTrigger === cue.id ? "flag" : state.warningPopoverTrigger === cue.id ? "warning" : undefined,
  );

  useLayoutEffect(() => {
    if (slot.current && place) keepInsidePage(slot.current, { left: place.left, scale: drawing.cueScale, pageWidth });
  });

  if (!place) return null;
  return (
    <div
      ref={slot}
      className="cue-slot"
      data-cue-id={cue.id}
      data-expanded={expanded || undefined}
      data-popover={popover}
      style={{ left: place.left, top: place.top, transform: `translateY(-50%) scale(${drawing.cueScale})` }}
      onPointerDown={onPointerDown && ((event) => onPointerDown(cue.id, event))}
    >
      {expanded && renderEditor ? (
        renderEditor(cue)
      ) : (
        <CueBody
          cue={cue}
          category={category}
          firesWith={firesWithText(cue, drawing)}
          selected={drawing.selected.has(cue.id)}
          target={drawing.targetCueId === cue.id}
          dimmed={isDimmed(cue, drawing)}
          standby={!drawing.editing && drawing.standbyStates[cue.id] === "standby"}
          onOpen={onOpen && ((field) => onOpen(cue.id, field))}
        />
      )}
      {Popover && popover ? <Popover cue={cue} kind={popover} /> : null}
    </div>
  );
});

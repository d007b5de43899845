// The dashed guides at the height and the left edge a dragged cue snapped to.
import type { DragGuides as Guides } from "./use_cue_drag";

export function DragGuides({ guides }: { guides: Guides }) {
  return (
    <>
      {guides.x !== undefined ? <div className="drag-guide drag-guide-x" style={{ left: guides.x }} /> : null}
      {guides.y !== undefined ? <div className="drag-guide drag-guide-y" style={{ top: guides.y }} /> : null}
    </>
  );
}

// Pointing a cue (mode "cueArrow"): the arrow and the page label of the
// cue's label anchor follow the pointer; released over a cue it links to that cue, over a PDF
// page it points there, anywhere else it loses its destination; Escape
// stops without a change.
import { useCallback, useEffect, useState } from "react";

import type { PlacingArrow } from "../../replica/arrow_overlay";
import { linkLabelAnchor, linkModel } from "../../replica/links";
import { categoriesWithVisibility } from "../../replica/selectors";
import { useWindowState } from "../page_services";
import type { PagePoint } from "../../replica/types";
import { contentToPdfPoint, measurePageLayout, pageAtContentPoint } from "../viewer/page_layout";
import { clientToFrame, frameToContent } from "../viewer/viewer_adapter";
import {
  setCueArrowHoveredCueId,
  setPdfAnnotationModeActive,
  setTempPageNumber,
  startFollowingCursor,
  stopFollowingCursor,
} from "../window_state/window_state";
import { cueIdAt, targetAt } from "./pointer_targets";
import type { EditDeps } from "./use_edit_deps";

export function useArrowDrawing(deps: EditDeps) {
  const following = useWindowState((state) => state.cueArrowFollowingCursor);
  const hovered = useWindowState((state) => state.cueArrowHoveredCueId);
  const [pointer, setPointer] = useState<{ x: number; y: number } | undefined>(undefined);
  // The last page position under the pointer, where the label is drawn.
  const [labelAt, setLabelAt] = useState<PagePoint | undefined>(undefined);
  const { services, replica, show } = deps;

  const start = useCallback(
    (cueId: string) => {
      const state = replica.readShow();
      const cue = state.cues.find((candidate) => candidate.id === cueId);
      if (!cue) return;
      const categories = categoriesWithVisibility(state, replica.activeUserKey());
      const anchor = linkLabelAnchor(cue, new Map(state.cues.map((other) => [other.id, other])), linkModel(state.cues, categories));
      services.view.current?.viewer.setAnnotationTool(0);
      services.window.update((current) => startFollowingCursor(setPdfAnnotationModeActive(current, false), anchor));
      setPointer(undefined);
      setLabelAt(undefined);
    },
    [replica, services],
  );

  useEffect(() => {
    const context = services.view.current;
    if (!following || !context) return undefined;
    const stop = () => {
      services.window.update(stopFollowingCursor);
      setPointer(undefined);
      setLabelAt(undefined);
    };
    const move = (event: PointerEvent) => {
      const at = frameToContent(context, clientToFrame(context, event.clientX, event.clientY));
      const layout = measurePageLayout(context.viewer);
      const page = pageAtContentPoint(layout, at.x, at.y) ?? null;
      const pdf = page === null ? undefined : contentToPdfPoint(layout, page, at.x, at.y);
      const overCue = cueIdAt(event.clientX, event.clientY, following) ?? null;
      setPointer(pdf && at);
      if (pdf && !overCue) setLabelAt(pdf);
      services.window.update((state) => setTempPageNumber(setCueArrowHoveredCueId(state, overCue), page));
    };
    const up = (event: PointerEvent) => {
      const onButton = (event.target as Element | null)?.closest?.("[data-arrow-button]");
      if (onButton && event.pointerType === "mouse") return;
      const target = cueIdAt(event.clientX, event.clientY, following) ?? services.window.get().cueArrowHoveredCueId;
      if (target) {
        show.updateCueDestination(following, { cueId: target });
      } else {
        const place = targetAt(context, event.clientX, event.clientY, following);
        show.updateCueArrowPosition(following, place.kind === "page" ? place.point : null);
      }
      services.warnings.schedule();
      stop();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape") return;
      event.preventDefault();
      event.stopPropagation();
      stop();
    };
    window.addEventListener("pointermove", move);
    window.addEventListener("pointerup", up);
    window.addEventListener("keydown", key, true);
    return () => {
      window.removeEventListener("pointermove", move);
      window.removeEventListener("pointerup", up);
      window.removeEventListener("keydown", key, true);
    };
  }, [following, services, show]);

  const placing: PlacingArrow | undefined = following
    ? { cueId: following, pointer, targetCueId: hovered ?? undefined }
    : undefined;
  // Over another cue or off the pages the label stays where the pointer last was on a page.
  const label = following && labelAt ? { cueId: following, at: labelAt } : undefined;
  return { start, placing, following, label };
}

// Copy, cut and paste of cues in edit mode. Pasted cues land in view,
// keeping their offsets from one another; a pasted QLab cue list opens the
// QLab import; cues whose categories do not match open the paste dialog.
import { useEffect } from "react";

import { cuesFromClipboard, cuesToClipboard, qlabCuesFromText } from "../../replica/cue_clipboard";
import { pageGap, wrapAcrossPages } from "../../replica/geometry";
import { selectCurrentWindow } from "../../replica/selectors";
import type { Cue, PagePoint } from "../../replica/types";
import { isTextEntry } from "../shell/use_page_keys";
import type { OscBehaviour } from "../slots";
import { getPDFPageNumberFromViewerY, getPDFYPageOffsetFromViewerY } from "../viewer/viewer_adapter";
import { setFullscreenModal } from "../window_state/window_state";
import { addCues } from "./add_cues";
import type { EditDeps } from "./use_edit_deps";

// Pasted cues start this many points below the top of the view.
export const PASTE_TOP_OFFSET = 50;
export const TABLE_PASTE_SHIFT = 65;
export const QLAB_SPACING = 65;
export const QLAB_X = 10;

// The place at the top of the script view where pasted cues start.
function viewTop(deps: EditDeps): PagePoint | undefined {
  const context = deps.services.view.current;
  if (!context) return undefined;
  const viewerY = context.frame.scrollTop;
  const page = getPDFPageNumberFromViewerY(context, viewerY);
  const y = getPDFYPageOffsetFromViewerY(context, viewerY, page);
  return y === undefined ? undefined : { x: 0, y: y - PASTE_TOP_OFFSET, page };
}

const inTableView = (deps: EditDeps) => selectCurrentWindow(deps.replica.readShow(), deps.replica.activeUserKey()) === "table";

// Moves pasted cues into view: onto the page at the viewer's top, keeping their offsets (a page counts as its height).
export function placePastedCues(cues: readonly Cue[], top: PagePoint, heights: readonly number[], gap: number): Cue[] {
  const first = cues[0]?.cuePosition;
  if (!first) return [...cues];
  const metrics = { heights, widths: [] as number[] };
  return cues.map((cue) => {
    const position = cue.cuePosition;
    const pages = position.page - first.page;
    const height = heights[top.page - 1] ?? 0;
    const point = { x: position.x, y: top.y + (position.y - first.y) - pages * height, page: top.page };
    return { ...cue, cuePosition: wrapAcrossPages(point, metrics, gap) };
  });
}

export function useClipboard(deps: EditDeps, editing: boolean): { oscBehaviours: Record<string, OscBehaviour> } {
  useEffect(() => {
    if (!editing) return undefined;
    const selectedCues = () => {
      const show = deps.replica.readShow();
      const ids = deps.session.editSelection.getSelectedCues();
      return ids.flatMap((id) => show.cues.find((cue) => cue.id === id) ?? []);
    };
    const copy = (event: ClipboardEvent, cut: boolean) => {
      if (isTextEntry(event.target) || !event.clipboardData) return;
      const cues = selectedCues();
      if (cues.length === 0) return;
      event.preventDefault();
      event.clipboardData.setData("text/plain", cuesToClipboard(cues, deps.replica.readShow()));
      if (cut) {
        deps.show.deleteCues(cues.map((cue) => cue.id));
        deps.session.forgetCues(cues.map((cue) => cue.id));
        deps.services.warnings.schedule();
      }
    };
    const paste = (event: ClipboardEvent) => {
      if (isTextEntry(event.target) || !event.clipboardData) return;
      const text = event.clipboardData.getData("text/plain");
      if (pasteText(deps, text)) event.preventDefault();
    };
    const onCopy = (event: ClipboardEvent) => copy(event, false);
    const onCut = (event: ClipboardEvent) => copy(event, true);
    document.addEventListener("copy", onCopy);
    document.addEventListener("cut", onCut);
    document.addEventListener("paste", paste);
    return () => {
      document.removeEventListener("copy", onCopy);
      document.removeEventListener("cut", onCut);
      document.removeEventListener("paste", paste);
    };
  }, [deps, editing]);
  return { oscBehaviours: {} };
}

// Answers whether the text was taken as cues.
export function pasteText(deps: EditDeps, text: string): boolean {
  const show = deps.replica.readShow();
  const pasted = cuesFromClipboard(text, show);
  const metrics = deps.metrics();
  const gap = pageGap(deps.zoom());
  const top = viewTop(deps);
  if (pasted) {
    if (pasted.cues.length === 0) return true;
    const placed = inTableView(deps)
      ? pasted.cues.map((cue) => ({
          ...cue,
          cuePosition: wrapAcrossPages({ ...cue.cuePosition, y: cue.cuePosition.y - TABLE_PASTE_SHIFT }, metrics, gap),
        }))
      : top
        ? placePastedCues(pasted.cues, top, metrics.heights, gap)
        : pasted.cues;
    if (pasted.unmatchedCategory) {
      deps.services.window.update((state) =>
        setFullscreenModal(state, "pasteCues", { pasteCues: placed, pasteMissingTimerNames: pasted.missingTimerNames }),
      );
      return true;
    }
    try {
      addCues(deps, placed, { select: true });
    } catch (error) {
      deps.services.messages.error(`Couldn't paste cues: ${error instanceof Error ? error.message : String(error)}`);
      return true;
    }
    for (const name of pasted.missingTimerNames) deps.services.messages.error(`Couldn't find the timer ${name} in this document`);
    return true;
  }
  const qlab = qlabCuesFromText(text);
  if (qlab.length === 0) return false;
  const start = inTableView(deps) ? { x: QLAB_X, y: metrics.heights[0] ?? 0, page: 1 } : (top ?? { x: 0, y: metrics.heights[0] ?? 0, page: 1 });
  const cues = qlab.map((cue, index) => ({
    ...cue,
    cuePosition: wrapAcrossPages({ x: QLAB_X, y: start.y - index * QLAB_SPACING, page: start.page }, metrics, gap),
  }));
  deps.services.window.update((state) => setFullscreenModal(state, "importQlab", { qlabPasteCues: cues }));
  return true;
}

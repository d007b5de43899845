// An open cue editor stays within the visible part of the script view. On a
// window narrower than a page and its cue column, the editor of a cue near
// the view's right edge would reach past it; instead of scrolling the view
// sideways (which would take the script's text out of sight), the editor is
// drawn moved left over the page until it ends inside the view, never so far
// that its start leaves the view. It follows the view while it is open, and
// the view scrolls only vertically, to show an editor opened below or above it.
import { useLayoutEffect, type RefObject } from "react";

import type { ViewContext } from "../viewer/view_context";

export const EDITOR_VIEW_MARGIN = 8;

export interface Span {
  left: number;
  right: number;
}

// How far (screen pixels, negative to the left) an editor spanning `editor`
// must move to lie inside `view`: its end inside when it can be, its start always.
export function shiftIntoView(editor: Span, view: Span, margin = EDITOR_VIEW_MARGIN): number {
  let shift = 0;
  if (editor.right > view.right - margin) shift = view.right - margin - editor.right;
  if (editor.left + shift < view.left + margin) shift = view.left + margin - editor.left;
  return shift;
}

function visibleBox(frame: HTMLElement) {
  const rect = frame.getBoundingClientRect();
  const left = rect.left + frame.clientLeft;
  const top = rect.top + frame.clientTop;
  return { left, right: left + frame.clientWidth, top, bottom: top + frame.clientHeight };
}

export function useEditorInView(editor: RefObject<HTMLElement>, context: ViewContext | undefined): void {
  useLayoutEffect(() => {
    const element = editor.current;
    if (!element || !context) return undefined;
    let applied = 0;
    let frame = 0;
    const follow = () => {
      const rect = element.getBoundingClientRect();
      const view = visibleBox(context.frame);
      // The editor is drawn scaled (zoom and cue size): its own pixels per screen pixel.
      const scale = element.offsetWidth > 0 ? rect.width / element.offsetWidth : 1;
      const home = { left: rect.left - applied, right: rect.right - applied };
      const shift = Math.round(shiftIntoView(home, view));
      if (shift !== applied) {
        applied = shift;
        element.style.translate = shift === 0 ? "" : `${shift / scale}px 0`;
      }
      frame = requestAnimationFrame(follow);
    };
    // Once, as it opens: an editor below or above the view is brought into it vertically.
    const rect = element.getBoundingClientRect();
    const view = visibleBox(context.frame);
    if (rect.bottom > view.bottom) context.frame.scrollBy({ top: Math.min(rect.bottom - view.bottom + EDITOR_VIEW_MARGIN, rect.top - view.top) });
    else if (rect.top < view.top) context.frame.scrollBy({ top: rect.top - view.top - EDITOR_VIEW_MARGIN });
    follow();
    return () => {
      cancelAnimationFrame(frame);
      element.style.translate = "";
    };
  }, [editor, context]);
}

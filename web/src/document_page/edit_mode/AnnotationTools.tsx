// The viewer's annotation tools (text, drawing, highlight) at the end of its
// toolbar: only in edit mode and outside a collaboration. Choosing one
// enters annotation editing; leaving it (Escape, a modal, an arrow, a press
// outside the pages) switches the tool off.
import { useEffect, useReducer } from "react";

import { usePageServices, useViewContext, useWindowState } from "../page_services";
import { DrawToolIcon, HighlightToolIcon, TextToolIcon } from "../script_view/icons";
import { pdfjsLib } from "../viewer/pdfjs";
import { setPdfAnnotationModeActive } from "../window_state/window_state";
import { useCollaborationRole } from "../../collaboration/use_collaboration_role";

const TOOLS = [
  { type: pdfjsLib.AnnotationEditorType.FREETEXT, title: "Add text", Icon: TextToolIcon },
  { type: pdfjsLib.AnnotationEditorType.INK, title: "Draw", Icon: DrawToolIcon },
  { type: pdfjsLib.AnnotationEditorType.HIGHLIGHT, title: "Highlight text", Icon: HighlightToolIcon },
];

export function AnnotationTools() {
  const services = usePageServices();
  const context = useViewContext();
  const mode = useWindowState((state) => state.pdfInteractionMode);
  const role = useCollaborationRole();
  const allowed = role === "none";
  const tool = context?.viewer.annotationTool ?? 0;
  const [, refresh] = useReducer((n: number) => n + 1, 0);
  useEffect(() => context?.viewer.subscribe((change) => change === "annotations" && refresh()), [context]);

  // The window state decides; the viewer follows.
  useEffect(() => {
    if (!context) return;
    if (mode !== "pdfAnnotation" || !allowed) context.viewer.setAnnotationTool(0);
    if (mode === "pdfAnnotation" && allowed) context.frame.setAttribute("data-annotating", "");
    else context.frame.removeAttribute("data-annotating");
  }, [context, mode, allowed]);
  useEffect(() => () => context?.viewer.setAnnotationTool(0), [context]);

  if (!allowed || !context) return null;
  const choose = (type: number) => {
    const active = mode === "pdfAnnotation" && tool === type;
    services.window.update((state) => setPdfAnnotationModeActive(state, !active));
    if (!active && services.window.get().pdfInteractionMode === "pdfAnnotation") context.viewer.setAnnotationTool(type);
  };
  return (
    <div className="annotation-tools" role="group" aria-label="Annotate the script">
      {TOOLS.map(({ type, title, Icon }) => (
        <button
          key={type}
          type="button"
          className="tool-button"
          title={title}
          aria-label={title}
          aria-pressed={mode === "pdfAnnotation" && tool === type}
          onClick={() => choose(type)}
        >
          <Icon size={16} />
        </button>
      ))}
    </div>
  );
}

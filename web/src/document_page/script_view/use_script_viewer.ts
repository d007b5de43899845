// Puts the page's one PDF viewer in the script view: the viewer opened ahead
// on this script (see ../viewer/early_viewer), or a new one opening it, its
// elements placed in the view's frame; publishes the view context once the
// script has loaded.
import { useLayoutEffect, useState, type RefObject } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { useReplica } from "../hooks";
import { usePageServices } from "../page_services";
import { attachAnnotationHistory } from "../viewer/annotation_history";
import { openViewer, takeEarlyViewer, type ViewerElements } from "../viewer/early_viewer";
import type { ScriptSource } from "../viewer/script_source";
import type { ScriptViewer } from "../viewer/script_viewer";
import type { ViewContext } from "../viewer/view_context";
import { appLogger } from "../../bridge/log/app_logger";
import { markStart } from "../start_marks";

export type ViewerLoadState = "loading" | "ready" | "failed";

export interface ScriptViewerState {
  loadState: ViewerLoadState;
  // The viewer's elements, once placed in the view (the view draws its layers into `content`).
  elements: ViewerElements | undefined;
  viewer: ScriptViewer | undefined;
}

export function useScriptViewer(host: RefObject<HTMLDivElement | null>, script: ScriptSource | undefined, zoom: number): ScriptViewerState {
  const services = usePageServices();
  const replica = useReplica();
  const [state, setState] = useState<ScriptViewerState>({ loadState: "loading", elements: undefined, viewer: undefined });
  // The zoom the viewer starts with; later changes of the setting come from the viewer itself.
  const [initialZoom] = useState(zoom);

  // Before the view's first paint, so that the frame is never shown without the pages.
  useLayoutEffect(() => {
    const frameHost = host.current;
    if (!script || !frameHost) return undefined;
    // The shell's first render is done; showing the pages at the zoom resizes every page.
    markStart("script-view:viewer-adopted");
    const { viewer, elements, opening } = takeEarlyViewer(script) ?? openViewer(script, initialZoom);
    viewer.showAt(initialZoom, () => frameHost.prepend(elements.frame));
    markStart("script-view:viewer-shown");
    const detachHistory = attachAnnotationHistory(viewer, replica.pdf);
    let live = true;
    setState({ loadState: "loading", elements, viewer });
    opening.then(
      () => {
        if (!live) return;
        const context: ViewContext = { viewer, frame: elements.frame, content: elements.content };
        services.view.set(context);
        setState({ loadState: "ready", elements, viewer });
      },
      (error: unknown) => {
        if (!live) return;
        appLogger.error("The script PDF could not be opened:", error);
        setState({ loadState: "failed", elements, viewer });
        void appInvoke("corrupted_pdf_message");
      },
    );
    return () => {
      live = false;
      services.view.set(undefined);
      detachHistory();
      viewer.close();
      elements.frame.remove();
    };
  }, [script, host, initialZoom, replica, services]);

  return state;
}

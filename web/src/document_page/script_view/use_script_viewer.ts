// Creates the page's one PDF viewer in the script view's elements, opens the
// script in it and publishes the view context once the script has loaded.
import { useEffect, useState, type RefObject } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { useReplica } from "../hooks";
import { usePageServices } from "../page_services";
import { attachAnnotationHistory } from "../viewer/annotation_history";
import type { ScriptSource } from "../viewer/script_source";
import { ScriptViewer } from "../viewer/script_viewer";
import type { ViewContext } from "../viewer/view_context";
import { appLogger } from "../../bridge/log/app_logger";

export interface ViewerElements {
  frame: RefObject<HTMLDivElement | null>;
  content: RefObject<HTMLDivElement | null>;
  pages: RefObject<HTMLDivElement | null>;
}

export type ViewerLoadState = "loading" | "ready" | "failed";

export function useScriptViewer(elements: ViewerElements, script: ScriptSource | undefined, zoom: number): ViewerLoadState {
  const services = usePageServices();
  const replica = useReplica();
  const [state, setState] = useState<ViewerLoadState>("loading");
  // The zoom the viewer starts with; later changes of the setting come from the viewer itself.
  const [initialZoom] = useState(zoom);

  useEffect(() => {
    const frame = elements.frame.current;
    const content = elements.content.current;
    const pages = elements.pages.current;
    if (!script || !frame || !content || !pages) return undefined;
    const viewer = new ScriptViewer({ container: frame, viewer: pages, zoom: initialZoom });
    const detachHistory = attachAnnotationHistory(viewer, replica.pdf);
    let live = true;
    setState("loading");
    viewer.open(script).then(
      () => {
        if (!live) return;
        const context: ViewContext = { viewer, frame, content };
        services.view.set(context);
        setState("ready");
      },
      (error: unknown) => {
        if (!live) return;
        appLogger.error("The script PDF could not be opened:", error);
        setState("failed");
        void appInvoke("corrupted_pdf_message");
      },
    );
    return () => {
      live = false;
      services.view.set(undefined);
      detachHistory();
      viewer.close();
    };
  }, [script, elements.frame, elements.content, elements.pages, initialZoom, replica, services]);

  return state;
}

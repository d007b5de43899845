// The script view: the PDF viewer with the cue column beside its pages, the
// page labels and highlights on them and the arrows between, under a slim
// toolbar. Edit and performance mode add their gestures through the
// interaction contexts; this component only lays the view out.
import { useLayoutEffect, useRef, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { pdfContentIsDark, useAppTheme, usePdfContentThemePreference } from "../../chrome";
import { selectZoomLevel } from "../../replica/selectors";
import { useShow } from "../hooks";
import { useViewContext, useWindowState } from "../page_services";
import { useCueGeometryRepair } from "../view_hooks";
import type { ViewerElements } from "../viewer/early_viewer";
import type { PageLayout } from "../viewer/page_layout";
import type { ScriptSource } from "../viewer/script_source";
import { ArrowLayer, type ArrowLayerProps } from "./ArrowLayer";
import { CueColumn } from "./CueColumn";
import { CueDrawingProvider } from "./cue_drawing";
import { DestinationLayer } from "./DestinationLayer";
import { useFirstPaintSignal } from "./use_first_paint";
import { useCurrentPage, usePageLayout } from "./use_page_layout";
import { useScriptViewer } from "./use_script_viewer";
import { useZoomSetting } from "./use_zoom_setting";
import { useViewerGuards } from "./viewer_guards";
import { ViewerToolbar } from "./ViewerToolbar";

import "pdfjs-dist/web/pdf_viewer.css";
import "./script_view.css";

export interface ScriptViewLayers {
  layout: PageLayout;
  currentPage: number;
}

export interface ScriptViewProps {
  script: ScriptSource | undefined;
  hidden: boolean;
  // What edit or performance mode draws over the content (guides, the dimming layer), and arrow state.
  overlay?: (layers: ScriptViewLayers) => ReactNode;
  arrows?: Pick<ArrowLayerProps, "placing" | "dragged" | "dragOffset" | "geometryVersion">;
  toolbarEnd?: ReactNode;
}

export function ScriptView({ script, hidden, overlay, arrows, toolbarEnd }: ScriptViewProps) {
  const host = useRef<HTMLDivElement>(null);
  const zoom = useShow(selectZoomLevel);
  const { loadState, elements, viewer } = useScriptViewer(host, script, zoom);
  const context = useViewContext();
  const layout = usePageLayout(context, hidden);
  const currentPage = useCurrentPage(context);
  const darkContent = pdfContentIsDark(usePdfContentThemePreference(), useAppTheme());
  const pausedRepair = useWindowState((state) => state.draggingCues.length > 0 || state.cueArrowFollowingCursor !== null);
  useZoomSetting(context);
  useViewerGuards(context);
  useFirstPaintSignal(context, layout.pages.length > 0, loadState, hidden);
  // While the viewer still shows an earlier script (a new one is opening),
  // its pages do not bound the cues.
  const showsScript = context !== undefined && context.viewer.source === script;
  useCueGeometryRepair(layout.pages.length > 0 && showsScript ? layout.metrics : undefined, pausedRepair);

  useViewerElementStyle(elements, layout.zoom);
  useLayoutEffect(() => viewer?.setDarkPages(darkContent), [viewer, darkContent]);

  return (
    <section className="script-view" hidden={hidden} data-load-state={loadState}>
      <ViewerToolbar context={context} layout={layout} currentPage={currentPage} end={toolbarEnd} />
      {/* The viewer's frame (its scrolling element, with the pages in it) goes first in here. */}
      <div className="viewer-frame" ref={host}>
        {elements
          ? createPortal(
              <CueDrawingProvider>
                <ArrowLayer context={context} layout={layout} currentPage={currentPage} {...arrows} />
                <CueColumn layout={layout} currentPage={currentPage} />
                <DestinationLayer layout={layout} currentPage={currentPage} />
                {overlay?.({ layout, currentPage })}
              </CueDrawingProvider>,
              elements.content,
            )
          : null}
        {loadState === "loading" ? <div className="viewer-message">Opening the script…</div> : null}
        {loadState === "failed" ? <div className="viewer-message">This script PDF could not be opened.</div> : null}
      </div>
    </section>
  );
}

// The viewer's elements are the viewer's own (made before the view, see
// ../viewer/early_viewer): the cue layers' scale is set on them here.
function useViewerElementStyle(elements: ViewerElements | undefined, zoom: number): void {
  useLayoutEffect(() => {
    if (!elements) return;
    const variables: Record<string, string> = {
      "--cue-scale": String(zoom),
      "--cue-inverse-scale": String(1 / zoom),
      "--cue-arrow-stroke-width": `${2 * zoom}px`,
    };
    for (const [name, value] of Object.entries(variables)) elements.content.style.setProperty(name, value);
  }, [elements, zoom]);
}

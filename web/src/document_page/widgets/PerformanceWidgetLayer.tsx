// The script page's performance layout over its main view: shown when the
// mode is not edit mode (fading in and out), arranged in the customize-view
// mode. Its widgets act on the page's own performance actions and viewer.
import { useEffect, useMemo, useState } from "react";

import { useReplica, useSessionActions, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { scriptPerformance } from "../performance_mode/script_performance";
import { createPageActions } from "../shell/page_actions";
import { setFlagPopoverTrigger } from "../window_state/window_state";
import { WidgetCanvas } from "./WidgetCanvas";
import { WidgetHostContext, type WidgetHost } from "./widget_host";

import "./widgets.css";

const FADE_OUT_MS = 250;

function useScriptHost(): WidgetHost {
  const replica = useReplica();
  const services = usePageServices();
  const show = useShowActions();
  const session = useSessionActions();
  return useMemo(() => {
    const page = createPageActions({ replica, services, show, session });
    return {
      target: "performance",
      performance: scriptPerformance(replica, services).actions,
      nextPage: () => page.nextPage(),
      previousPage: () => page.previousPage(),
      goToCue: (cueId, openFlagNote) => {
        if (page.goToCue(cueId, { select: true }) === 1 && openFlagNote) services.window.update((state) => setFlagPopoverTrigger(state, cueId));
      },
    };
  }, [replica, services, show, session]);
}

export function PerformanceWidgetLayer({ shown, arranging }: { shown: boolean; arranging: boolean }) {
  const host = useScriptHost();
  // Kept a moment after it is hidden, so that it can fade out.
  const [present, setPresent] = useState(shown);
  useEffect(() => {
    if (shown) return setPresent(true);
    const timer = setTimeout(() => setPresent(false), FADE_OUT_MS);
    return () => clearTimeout(timer);
  }, [shown]);
  if (!shown && !present) return null;
  return (
    <WidgetHostContext.Provider value={host}>
      <div className="widget-layer" data-shown={shown || undefined} data-arranging={arranging || undefined}>
        <WidgetCanvas target="performance" editable={arranging} className="widget-canvas" />
      </div>
    </WidgetHostContext.Provider>
  );
}

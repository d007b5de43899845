// Stores every zoom change of the viewer as the user's zoom level.
import { useEffect } from "react";

import { useShowActions } from "../hooks";
import type { ViewContext } from "../viewer/view_context";

export function useZoomSetting(context: ViewContext | undefined): void {
  const actions = useShowActions();
  useEffect(() => {
    if (!context) return undefined;
    return context.viewer.subscribe((change, zoom) => {
      if (change === "zoom" && zoom !== undefined) actions.setPdfZoomLevel(zoom);
    });
  }, [context, actions]);
}

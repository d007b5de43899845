// The hooks the script, table and performance views use besides plain reads:
// categories that must exist to be drawn, and the repair of cue geometry
// against the loaded PDF.
import { useEffect } from "react";

import { planCueGeometryRepair } from "../replica/geometry_repair";
import type { PageMetrics } from "../replica/geometry";
import { categoriesWithVisibility, type CategoryWithVisibility } from "../replica/selectors";
import { missingCategoryReporterFor } from "../replica/view_support";
import { appLogger } from "../bridge/log/app_logger";
import { useReplica, useShow, useShowActions } from "./hooks";

export function useCategoryForDrawing(id: string): CategoryWithVisibility {
  const replica = useReplica();
  const actions = useShowActions();
  const categories = useShow(categoriesWithVisibility);
  return missingCategoryReporterFor(replica, actions).categoryForDrawing(categories, id);
}

// Repairs cue positions and destinations whenever the cues, the cue scale or
// the PDF's page metrics change, except while cues are dragged or an arrow
// follows the pointer.
export function useCueGeometryRepair(metrics: PageMetrics | undefined, paused: boolean): void {
  const actions = useShowActions();
  const cues = useShow((show) => show.cues);
  const cueScale = useShow((show) => show.settings.cueScale);
  useEffect(() => {
    if (paused || !metrics) return;
    try {
      actions.sanitizeCueGeometry(planCueGeometryRepair(cues, metrics, typeof cueScale === "number" ? cueScale : 1));
    } catch (error) {
      appLogger.error("Cue geometry repair failed:", error);
    }
  }, [actions, cues, cueScale, metrics, paused]);
}

// What the script, table and performance views use of the replica besides
// plain reads: the show as a record for saving, categories that must exist
// to be drawn, and the repair of cue geometry against the loaded PDF.
import { useEffect } from "react";

import { invoke } from "../bridge/invoke";
import { appLogger } from "../shell/app_logger";
import { missingCategoryMessage, placeholderCategory, showRecordOf } from "./actions/show_record";
import type { ShowActions } from "./actions/show_actions";
import { planCueGeometryRepair } from "./geometry_repair";
import type { PageMetrics } from "./geometry";
import { useReplica, useShow, useShowActions } from "./hooks";
import { deepClone } from "./json";
import type { DocumentReplica } from "./replica";
import { selectCategoriesWithVisibility, type CategoryWithVisibility } from "./selectors";
import type { ShowRecord } from "./shared_library";

// The show as "save_showfile_command" and "save_as_showfile_command" carry it.
export function showFileRecord(replica: DocumentReplica): ShowRecord {
  const copy = deepClone(replica.readShow());
  return showRecordOf(copy, { normalize: (draft) => void replica.normalizeShowDraft(draft) });
}

// Repairs the references once per missing category id on this page and tells
// the core; views draw a placeholder meanwhile.
export class MissingCategoryReporter {
  private readonly reported = new Set<string>();

  constructor(
    private readonly repair: () => void,
    private readonly report: (message: string) => void,
  ) {}

  categoryForDrawing(categories: readonly CategoryWithVisibility[], id: string): CategoryWithVisibility {
    const found = categories.find((category) => category.id === id);
    if (found) return found;
    if (!this.reported.has(id)) {
      this.reported.add(id);
      // Not while a view renders: the repair is a write.
      queueMicrotask(() => {
        this.repair();
        this.report(missingCategoryMessage(id));
      });
    }
    return placeholderCategory(id);
  }
}

const reporters = new WeakMap<DocumentReplica, MissingCategoryReporter>();

function reporterFor(replica: DocumentReplica, actions: ShowActions): MissingCategoryReporter {
  let reporter = reporters.get(replica);
  if (!reporter) {
    reporter = new MissingCategoryReporter(
      () => actions.repairReferences(),
      (message) => void invoke("report_error", { message }).catch(() => undefined),
    );
    reporters.set(replica, reporter);
  }
  return reporter;
}

export function useCategoryForDrawing(id: string): CategoryWithVisibility {
  const replica = useReplica();
  const actions = useShowActions();
  const categories = useShow(selectCategoriesWithVisibility);
  return reporterFor(replica, actions).categoryForDrawing(categories, id);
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

// Adding cues: numbers for those that have none, positions kept inside the
// pages, fresh ids, then one show edit; editors collapse, selections clear,
// and the new cues may become the edit selection.
import type { CueMove, PartialCue } from "../../replica/actions/cues";
import type { ShowActions } from "../../replica/actions/show_actions";
import { sortCuesByPosition } from "../../replica/cue_order";
import { nextCueNumber } from "../../replica/cue_numbers";
import { clampCuePosition, markerHeight, pageGap, type PageMetrics } from "../../replica/geometry";
import { newUniqueId } from "../../replica/ids";
import { isFiniteNumber } from "../../replica/json";
import type { DocumentReplica } from "../../replica/replica";
import type { SessionActions } from "../../replica/session_actions";
import type { Cue, PagePoint } from "../../replica/types";
import { appLogger } from "../../bridge/log/app_logger";
import type { PageServices } from "../page_services";
import { collapseAllCues, expandCue, setAutofocusCue } from "../window_state/window_state";

// A new cue without a height goes this far below the top of its page.
export const NEW_CUE_TOP_OFFSET = 25;

export interface AddCuesDeps {
  replica: DocumentReplica;
  show: ShowActions;
  session: SessionActions;
  services: PageServices;
  metrics: () => PageMetrics;
  zoom: () => number;
}

export interface AddCuesOptions {
  openEditor?: boolean;
  select?: boolean;
  // Cues to move before the new ones are added (making room in the table view).
  movesFirst?: CueMove[];
}

export function placeNewCue(partial: PartialCue, metrics: PageMetrics, cueScale: number, zoom: number): PagePoint {
  const given = (partial.cuePosition ?? {}) as Partial<PagePoint>;
  const page = isFiniteNumber(given.page) ? given.page : 1;
  const height = metrics.heights[page - 1];
  const y = isFiniteNumber(given.y) ? given.y : isFiniteNumber(height) && height > 0 ? height - NEW_CUE_TOP_OFFSET : 0;
  const x = isFiniteNumber(given.x) ? given.x : 0;
  return clampCuePosition({ x, y, page }, metrics, markerHeight(cueScale), pageGap(zoom));
}

// Answers the new cues' ids.
export function addCues(deps: AddCuesDeps, partials: readonly PartialCue[], options: AddCuesOptions = {}): string[] {
  const show = deps.replica.readShow();
  const metrics = deps.metrics();
  const cueScale = isFiniteNumber(show.settings.cueScale) ? show.settings.cueScale : 1;
  const independent = show.settings.independantNumbersForCueCategories !== false;
  const working: Cue[] = [...show.cues];
  const prepared: PartialCue[] = [];
  for (const partial of partials) {
    const cuePosition = placeNewCue(partial, metrics, cueScale, deps.zoom());
    const cueNumber = partial.cueNumber ?? nextCueNumber(working, { ...partial, cuePosition }, independent);
    const cue = { ...partial, id: newUniqueId(working), cueNumber, cuePosition } as PartialCue;
    prepared.push(cue);
    working.push(cue as Cue);
    sortCuesByPosition(working);
  }
  if (options.movesFirst) deps.show.addNewCuesAndShiftPositions(prepared, options.movesFirst);
  else deps.show.addNewCues(prepared);

  const added = new Set(deps.replica.readShow().cues.map((cue) => cue.id));
  const ids = prepared.map((cue) => cue.id!).filter((id) => added.has(id));
  deps.services.window.update(collapseAllCues);
  try {
    deps.session.clearAllCueSelections();
    if (options.select) deps.session.editSelection.setSelectedCues(ids);
  } catch (error) {
    // The cues are in; only the selections could not follow.
    appLogger.warn("Could not update the selections after adding cues:", error);
  }
  if (options.openEditor && ids.length === 1) {
    deps.services.window.update((state) => expandCue(setAutofocusCue(state, ids[0]!), ids[0]!));
  }
  deps.services.warnings.schedule();
  return ids;
}

// The page's cue warnings: the latest computed set, recomputed when the page
// is idle. Requests made before a check runs are merged into one check of the
// show as it is then, so a burst of edits (dragging, typing numbers) costs
// one computation.
import { isFiniteNumber, isObject } from "../../replica/json";
import type { ShowState } from "../../replica/types";
import { enabledWarningTypes, type WarningType, type WarningsById } from "../../replica/warnings/warning_kinds";
import { computeWarnings, type WarningCheckInput } from "../../replica/warnings/warning_rules";
import { Store } from "../window_state/store";

export const IDLE_CHECK_TIMEOUT_MS = 500;
export const WARNING_CHECK_MEASURE = "cue-warnings-check";

type IdleScheduler = (run: () => void) => void;

const whenIdle: IdleScheduler = (run) => {
  if (typeof requestIdleCallback === "function") requestIdleCallback(() => run(), { timeout: IDLE_CHECK_TIMEOUT_MS });
  else setTimeout(run, 0);
};

// What a check needs of the show, with the page widths at the current zoom.
export function warningCheckInput(show: ShowState, pageWidths?: readonly (number | undefined)[]): WarningCheckInput {
  const settings: Partial<ShowState["settings"]> = isObject(show.settings) ? show.settings : {};
  return {
    cues: show.cues,
    independantNumbersForCueCategories: settings.independantNumbersForCueCategories === true,
    cueScale: isFiniteNumber(settings.cueScale) ? settings.cueScale : 1,
    pageWidths,
    warningTypesToCheck: enabledWarningTypes(settings),
  };
}

export class CueWarningChecks {
  readonly warnings = new Store<WarningsById>({});
  private source: (() => WarningCheckInput | undefined) | undefined;
  private pending = false;

  constructor(private readonly idle: IdleScheduler = whenIdle) {}

  // Where checks read the show; answers the disconnection.
  connect(source: () => WarningCheckInput | undefined): () => void {
    this.source = source;
    return () => {
      if (this.source === source) this.source = undefined;
    };
  }

  schedule(): void {
    if (this.pending) return;
    this.pending = true;
    this.idle(() => {
      this.pending = false;
      this.checkNow();
    });
  }

  checkNow(): void {
    const input = this.source?.();
    if (!input) return;
    const started = performance.now();
    const found = computeWarnings(input);
    // The last check's time, for the benchmarks (one entry, replaced each time).
    performance.clearMeasures(WARNING_CHECK_MEASURE);
    performance.measure(WARNING_CHECK_MEASURE, { start: started });
    this.warnings.update(() => found);
  }

  // Sets the flag of one warning at once (the show's change follows through the replica).
  setWarningIgnored(cueId: string, warningType: WarningType, ignored: boolean): void {
    this.warnings.update((warnings) => {
      const key = `${cueId}-${warningType}`;
      const warning = warnings[key];
      return warning && warning.ignored !== ignored ? { ...warnings, [key]: { ...warning, ignored } } : warnings;
    });
  }
}

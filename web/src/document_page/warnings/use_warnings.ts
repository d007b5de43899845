// The page's cue warnings in React: the checks wired to the replica and the
// viewer's page widths, rechecked whenever what they depend on moves, and
// the warnings each view shows.
import { useEffect, useMemo } from "react";

import { categoriesWithVisibility } from "../../replica/selectors";
import type { ShowState } from "../../replica/types";
import { enabledWarningTypes, type CueWarning } from "../../replica/warnings/warning_kinds";
import { warningTexts, type WarningTexts } from "../../replica/warnings/warning_messages";
import { useReplica, useShow } from "../hooks";
import { usePageServices, useStoreSlice, type PageServices } from "../page_services";
import { useFirstPaintDone } from "../shell/first_paint";
import { pdfPageMetrics } from "../viewer/page_layout";
import { warningCheckInput } from "./warning_checks";

// The widths of the script's pages in points, as far as the viewer knows them.
export function viewerPageWidths(services: PageServices): readonly number[] | undefined {
  const context = services.view.current;
  return context ? pdfPageMetrics(context.viewer).widths : undefined;
}

// What the checks read besides cue numbers and extensions (whose editors ask for checks themselves).
const checkedParts = (show: ShowState): unknown[] => {
  const parts: unknown[] = [show.settings.cueScale, show.settings.disabledWarningTypes, show.settings.independantNumbersForCueCategories];
  for (const cue of show.cues) parts.push(cue.id, cue.cuePosition, cue.ignoredWarningTypes);
  return parts;
};

// Connects the page's checks; called once by the page.
export function useWarningChecks(): void {
  const replica = useReplica();
  const services = usePageServices();
  useEffect(
    () => services.warnings.connect(() => warningCheckInput(replica.readShow(), viewerPageWidths(services))),
    [replica, services],
  );
  const parts = useShow(checkedParts);
  // The first check waits until the page's first view is on screen.
  const painted = useFirstPaintDone();
  useEffect(() => {
    if (painted) services.warnings.schedule();
  }, [parts, services, painted]);
}

export interface ShownWarnings {
  // The warnings of enabled kinds, in the order they were found.
  all: CueWarning[];
  // Of those, the ones not ignored.
  active: CueWarning[];
}

export function useShownWarnings(): ShownWarnings {
  const services = usePageServices();
  const warnings = useStoreSlice(services.warnings.warnings, (state) => state);
  const disabled = useShow((show) => show.settings.disabledWarningTypes);
  return useMemo(() => {
    const enabled = new Set(enabledWarningTypes({ disabledWarningTypes: disabled }));
    const all = Object.values(warnings).filter((warning) => enabled.has(warning.warningType));
    return { all, active: all.filter((warning) => !warning.ignored) };
  }, [warnings, disabled]);
}

// The detail texts of the show as it is now.
export function useWarningTexts(): WarningTexts {
  const services = usePageServices();
  const cues = useShow((show) => show.cues);
  const categories = useShow(categoriesWithVisibility);
  const timers = useShow((show) => show.settings.timers);
  const independent = useShow((show) => show.settings.independantNumbersForCueCategories === true);
  const cueScale = useShow((show) => show.settings.cueScale);
  return useMemo(
    () =>
      warningTexts({
        cues,
        categories,
        timers,
        independantNumbersForCueCategories: independent,
        cueScale: typeof cueScale === "number" ? cueScale : 1,
        pageWidths: viewerPageWidths(services),
      }),
    [cues, categories, timers, independent, cueScale, services],
  );
}

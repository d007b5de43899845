// A row's Go button: the row's cue becomes the performance selection and the
// page's GO calls it, the one GO that keys, widgets and OSC control use too
// (its extensions run, Back undoes it, the view follows the next cue).
import type { PerformanceActions } from "../../replica/performance/performance_actions";
import type { SessionActions } from "../../replica/session_actions";

export function goCueFromTable(session: SessionActions, performance: PerformanceActions, cueId: string): void {
  session.performanceSelection.setSelectedCues([cueId]);
  performance.performGo();
}

// A row's Go button: the row's cue becomes the performance selection and is
// called. The one place the table reaches performance mode's GO.
import type { DocumentReplica } from "../../replica/replica";
import { selectCategoriesWithVisibility } from "../../replica/selectors";
import { createSessionActions } from "../../replica/session_actions";

export function goCueFromTable(replica: DocumentReplica, cueId: string): void {
  const session = createSessionActions(replica);
  session.performance.setSelectedCues([cueId]);
  // Calls the selected cues' link groups: they complete, and the next cue of a
  // visible category that is still ready becomes the selection.
  const called = session.performance.getSelectedCues();
  session.setCueStandbyState(called, "complete");
  const visible = new Set(selectCategoriesWithVisibility(replica.readShow(), replica.activeUserKey()).filter((c) => c.visibility === "visible").map((c) => c.id));
  const cues = replica.readShow().cues;
  const last = Math.max(...called.map((id) => cues.findIndex((cue) => cue.id === id)));
  const states = replica.readSession().cueStandbyStates;
  const next = cues.slice(last + 1).find((cue) => visible.has(cue.cueCategory) && (states[cue.id] ?? "ready") === "ready");
  session.performance.setSelectedCues(next ? [next.id] : []);
}

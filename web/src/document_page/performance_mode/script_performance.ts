// The script page's one set of performance actions, shared by its keys, its
// app bar, its OSC requests and the widgets of its performance layout, so
// that every GO of the page goes through the same operations. Following a
// cue scrolls the page's own script view.
import { appInvoke } from "../../bridge/app_invoke";
import { createShowActions } from "../../replica/actions/show_actions";
import { createPerformanceActions, type PerformanceActions, type PerformanceView } from "../../replica/performance/performance_actions";
import type { OscSend } from "../../replica/performance/executors";
import type { DocumentReplica } from "../../replica/replica";
import { createSessionActions } from "../../replica/session_actions";
import { lookupViewMode } from "../../replica/user_settings";
import type { PageServices } from "../page_services";
import { setFlagPopoverTrigger } from "../window_state/window_state";
import { followCueInView, followSettings, scrollTableToCue } from "./follow_view";

export interface ScriptPerformance {
  actions: PerformanceActions;
  view: PerformanceView;
  // What the view last followed (settings and cue ids), so that the
  // selection's own follow does not scroll again to the same place.
  followed: { key: string | undefined };
  followKey(ids: readonly string[]): string;
}

// Sends a cue's OSC message through the core without waiting; a failure shows as the wrapper's pop-up.
export function sendOscThroughCore(message: OscSend): void {
  void appInvoke("send_osc_command", { args: message });
}

const pages = new WeakMap<PageServices, ScriptPerformance>();

export function scriptPerformance(replica: DocumentReplica, services: PageServices): ScriptPerformance {
  const known = pages.get(services);
  if (known) return known;
  const followKey = (ids: readonly string[]) => {
    const settings = followSettings(replica);
    return JSON.stringify([settings, [...ids].sort()]);
  };
  const followed: ScriptPerformance["followed"] = { key: undefined };
  const cueById = (id: string) => replica.readShow().cues.find((cue) => cue.id === id);

  // The script view and the follow settings, while performance mode follows cues in it.
  const followingView = () => {
    const context = services.view.current;
    const settings = followSettings(replica);
    const performing = lookupViewMode(replica.readShow(), replica.username()) === "performanceMode";
    return context && settings.inPdfView && performing ? { context, settings } : undefined;
  };
  let latestFollow = 0;

  const view: PerformanceView = {
    follow(cueId, groupIds) {
      if (!followingView() || !cueById(cueId)) return;
      followed.key = followKey([cueId, ...groupIds]);
      // The view moves once the frame that marks the new cues is painted: a
      // scroll repaints the whole script view, which would hold that frame
      // (and the key press's answer) back by as long. A later follow replaces
      // one still waiting.
      const ticket = ++latestFollow;
      requestAnimationFrame(() =>
        setTimeout(() => {
          const now = followingView();
          const cue = cueById(cueId);
          if (ticket !== latestFollow || !now || !cue) return;
          const others = groupIds.map(cueById).filter((other) => other !== undefined);
          followCueInView(now.context, cue, others, now.settings.mode, now.settings.jumpPosition);
        }),
      );
    },
    scrollToSelection(cueId) {
      const settings = followSettings(replica);
      if (!settings.inPdfView) return scrollTableToCue(replica, cueId, settings.jumpPosition);
      const context = services.view.current;
      const cue = cueById(cueId);
      const selected = createSessionActions(replica).performanceSelection.getSelectedCues();
      const others = selected.filter((id) => id !== cueId).map(cueById).filter((other) => other !== undefined);
      if (context && cue) followCueInView(context, cue, others, "alwaysFollow", settings.jumpPosition);
    },
  };

  const made: ScriptPerformance = {
    actions: createPerformanceActions({
      replica,
      show: createShowActions(replica),
      session: createSessionActions(replica),
      sendOsc: sendOscThroughCore,
      view: () => view,
      extensionsStored: () => services.warnings.schedule(),
      openFlagNote: (cueId) => services.window.update((state) => setFlagPopoverTrigger(state, cueId)),
    }),
    view,
    followed,
    followKey,
  };
  pages.set(services, made);
  return made;
}

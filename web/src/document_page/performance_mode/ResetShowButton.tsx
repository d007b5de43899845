// The app bar's "Reset Show" in performance mode, behind its confirmation:
// every cue ready, no selection, every timer stopped at zero, no recorded
// time.
import { useState } from "react";

import { ConfirmDialog } from "../ConfirmDialog";
import { ResetIcon } from "../script_view/icons";
import { useScriptPerformance } from "./use_performance_mode";

export const RESET_SHOW_TOOLTIP =
  "Reset all cues, deselect all performance mode cues, stop and reset all timers, and clear all recorded timer values";

export function ResetShowButton() {
  const { actions } = useScriptPerformance();
  const [asking, setAsking] = useState(false);
  return (
    <>
      <button type="button" className="bar-button bar-button-text" title={RESET_SHOW_TOOLTIP} aria-label="Reset Show" onClick={() => setAsking(true)}>
        <ResetIcon size={18} />
        <span>Reset Show</span>
      </button>
      {asking ? (
        <ConfirmDialog
          title="Reset show?"
          text="This will reset all cues, clear performance selections, stop and reset all timers, and clear recorded timer values."
          confirm="Reset show"
          onCancel={() => setAsking(false)}
          onConfirm={() => {
            setAsking(false);
            actions.resetShow();
          }}
        />
      ) : null}
    </>
  );
}

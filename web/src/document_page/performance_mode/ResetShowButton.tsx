// The app bar's "Reset Show" in performance mode, behind its confirmation:
// every cue ready, no selection, every timer stopped at zero, no recorded
// time.
import { useState } from "react";

import { ConfirmDialog } from "../ConfirmDialog";
import { useScriptPerformance } from "./use_performance_mode";

export const RESET_SHOW_TOOLTIP =
  "Reset all cues, deselect all performance mode cues, stop and reset all timers, and clear all recorded timer values";

export function ResetShowButton() {
  const { actions } = useScriptPerformance();
  const [asking, setAsking] = useState(false);
  return (
    <>
      <button type="button" className="bar-button bar-button-text" title={RESET_SHOW_TOOLTIP} onClick={() => setAsking(true)}>
        <ResetIcon />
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

function ResetIcon() {
  return (
    <svg width={18} height={18} viewBox="0 0 24 24" aria-hidden="true" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" strokeLinejoin="round">
      <path d="M3 12a9 9 0 1 0 3-6.7" />
      <path d="M3 4v5h5" />
    </svg>
  );
}

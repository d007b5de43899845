// The app bar's "Reset Show" in performance mode, behind its confirmation:
// every cue ready, no selection, every timer stopped at zero, no recorded
// time. Enter confirms unless a button or a text field has the focus.
import { useEffect, useRef, useState } from "react";

import { isTextEntry } from "../shell/use_page_keys";
import { useScriptPerformance } from "./use_performance_mode";

import "./performance.css";

export const RESET_SHOW_TOOLTIP =
  "Reset all cues, deselect all performance mode cues, stop and reset all timers, and clear all recorded timer values";

interface ConfirmProps {
  title: string;
  text: string;
  confirm: string;
  onConfirm(): void;
  onCancel(): void;
}

export function ConfirmDialog({ title, text, confirm, onConfirm, onCancel }: ConfirmProps) {
  const panel = useRef<HTMLDivElement>(null);
  useEffect(() => {
    panel.current?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.preventDefault();
        event.stopPropagation();
        onCancel();
      } else if (event.key === "Enter" && !isTextEntry(event.target) && !(event.target instanceof HTMLButtonElement)) {
        event.preventDefault();
        event.stopPropagation();
        onConfirm();
      }
    };
    // Before the page's own keys: nothing reaches the show while the dialog asks.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [onConfirm, onCancel]);
  return (
    <div className="confirm-dialog" role="alertdialog" aria-modal="true" aria-labelledby="confirm-dialog-title">
      <div className="confirm-dialog-backdrop" onClick={onCancel} />
      <div className="confirm-dialog-panel" ref={panel} tabIndex={-1}>
        <h2 id="confirm-dialog-title">{title}</h2>
        <p>{text}</p>
        <div className="confirm-dialog-buttons">
          <button type="button" className="dialog-button" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="dialog-button dialog-button-danger" onClick={onConfirm}>
            {confirm}
          </button>
        </div>
      </div>
    </div>
  );
}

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

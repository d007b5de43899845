// A question asked inside the page before a change that cannot be taken
// back. Enter confirms unless a button or a text field has the focus;
// Escape cancels.
import { useEffect, useRef } from "react";

import { isTextEntry } from "./shell/use_page_keys";

import "./dialogs/dialogs.css";
import "./confirm_dialog.css";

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
          <button type="button" className="modal-button confirm-dialog-button" onClick={onCancel}>
            Cancel
          </button>
          <button type="button" className="modal-button modal-button-danger confirm-dialog-button" onClick={onConfirm}>
            {confirm}
          </button>
        </div>
      </div>
    </div>
  );
}

// The frame of a dialog in the full-screen modal slot: a title, a body and
// a footer of buttons, at one of three widths.
import { useEffect, useRef, type KeyboardEvent, type ReactNode } from "react";

import "./dialogs.css";

export function ModalFrame({
  title,
  width = "small",
  label,
  footer,
  children,
  onKeyDown,
}: {
  title: ReactNode;
  width?: "small" | "medium";
  // The accessible name when it differs from the title.
  label?: string;
  footer: ReactNode;
  children: ReactNode;
  // The dialog's own keys (they stop at the modal slot's frame).
  onKeyDown?(event: KeyboardEvent): void;
}) {
  const root = useRef<HTMLElement>(null);
  // The dialog takes the focus as it opens, unless one of its fields took
  // it, so that its keys start in it.
  useEffect(() => {
    if (!root.current?.contains(document.activeElement)) root.current?.focus({ preventScroll: true });
  }, []);
  return (
    <section
      ref={root}
      tabIndex={-1}
      className={`modal-frame modal-frame-${width}`}
      aria-label={label ?? (typeof title === "string" ? title : undefined)}
      onKeyDown={onKeyDown}
    >
      <h2 className="modal-frame-title">{title}</h2>
      <div className="modal-frame-body">{children}</div>
      <footer className="modal-frame-footer">{footer}</footer>
    </section>
  );
}

export function DialogButton({
  children,
  onClick,
  disabled,
  primary,
  danger,
}: {
  children: ReactNode;
  onClick(): void;
  disabled?: boolean;
  primary?: boolean;
  danger?: boolean;
}) {
  const kind = danger ? " modal-button-danger" : primary ? " modal-button-primary" : "";
  return (
    <button type="button" className={`modal-button${kind}`} onClick={onClick} disabled={disabled}>
      {children}
    </button>
  );
}

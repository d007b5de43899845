// The parts the export dialogs are built from: a titled frame with a footer,
// a group of buttons of which the chosen one is filled, a warning line. The
// footer and its buttons are the modal slot's own.
import type { CSSProperties, KeyboardEvent, ReactNode } from "react";

import "../dialogs/dialogs.css";

export function DialogFrame(props: {
  title: string;
  width: "small" | "wide";
  footer: ReactNode;
  children: ReactNode;
  onKeyDown?: (event: KeyboardEvent) => void;
  style?: CSSProperties;
}) {
  return (
    <section className={`export-dialog export-dialog-${props.width}`} aria-label={props.title} onKeyDown={props.onKeyDown} style={props.style}>
      <h2 className="export-title">{props.title}</h2>
      <div className="export-body">{props.children}</div>
      <footer className="modal-frame-footer">{props.footer}</footer>
    </section>
  );
}

export function ChoiceGroup<V extends string>(props: {
  label: string;
  value: V;
  choices: ReadonlyArray<readonly [V, string]>;
  onChoose: (value: V) => void;
  disabled?: boolean;
}) {
  return (
    <div className="export-choices" role="radiogroup" aria-label={props.label}>
      {props.choices.map(([value, text]) => (
        <button
          key={value}
          type="button"
          role="radio"
          aria-checked={props.value === value}
          className="export-choice"
          disabled={props.disabled}
          onClick={() => props.onChoose(value)}
        >
          {text}
        </button>
      ))}
    </div>
  );
}

export function WarningIcon() {
  return (
    <svg className="export-warning-icon" viewBox="0 0 24 24" width="16" height="16" aria-hidden="true">
      <path d="M12 2 1 21h22L12 2zm1 16h-2v-2h2v2zm0-4h-2v-4h2v4z" fill="currentColor" />
    </svg>
  );
}

export function WarningLine({ text }: { text: string }) {
  return (
    <p className="export-warning" role="alert">
      <WarningIcon />
      <span>{text}</span>
    </p>
  );
}

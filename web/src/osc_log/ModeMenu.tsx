// The OSC-log widget's settings: a button that opens a small panel under it
// to choose between the incoming and the outgoing log.
import { useEffect, useRef, useState } from "react";

import { RadioIcon, SettingsIcon } from "./icons";
import type { OscLogMode } from "./osc_log_model";

const CHOICES: { mode: OscLogMode; label: string }[] = [
  { mode: "incoming", label: "Incoming" },
  { mode: "outgoing", label: "Outgoing" },
];

export function ModeMenu({ mode, onChoose }: { mode: OscLogMode; onChoose?: (mode: OscLogMode) => void }) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);

  useEffect(() => {
    if (!open) return undefined;
    const closeOutside = (e: globalThis.PointerEvent) => {
      if (!root.current?.contains(e.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", closeOutside);
    return () => document.removeEventListener("pointerdown", closeOutside);
  }, [open]);

  const choose = (chosen: OscLogMode) => {
    setOpen(false);
    if (chosen !== mode) onChoose?.(chosen);
  };

  return (
    <div className="osc-log-mode" ref={root} onKeyDown={(e) => e.key === "Escape" && setOpen(false)}>
      <button
        type="button"
        className="osc-log-icon-button"
        aria-label="OSC log settings"
        aria-haspopup="true"
        aria-expanded={open}
        onClick={() => setOpen((was) => !was)}
      >
        <SettingsIcon />
      </button>
      {open && (
        <div className="osc-log-mode-panel" role="radiogroup" aria-label="OSC log">
          {CHOICES.map(({ mode: choice, label }) => (
            <button
              key={choice}
              type="button"
              role="radio"
              aria-checked={choice === mode}
              className={choice === mode ? "osc-log-mode-choice osc-log-mode-current" : "osc-log-mode-choice"}
              onClick={() => choose(choice)}
            >
              <RadioIcon checked={choice === mode} />
              {label}
            </button>
          ))}
        </div>
      )}
    </div>
  );
}

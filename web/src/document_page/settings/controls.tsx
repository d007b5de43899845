// Small controls the settings sections share: a card, a switch, a slider
// written when released, a field written when left.
import { useEffect, useRef, useState, type KeyboardEvent, type ReactNode } from "react";

export function SettingsCard({ title, children }: { title: string; children: ReactNode }) {
  return (
    <section className="settings-card" aria-label={title}>
      <h3 className="settings-card-title">{title}</h3>
      {children}
    </section>
  );
}

export function SettingsSwitch({
  label,
  title,
  checked,
  onChange,
}: {
  label: string;
  title?: string;
  checked: boolean;
  onChange(checked: boolean): void;
}) {
  return (
    <label className="settings-row settings-switch" title={title}>
      <span>{label}</span>
      <input type="checkbox" role="switch" checked={checked} onChange={(event) => onChange(event.target.checked)} />
    </label>
  );
}

// Its own value while dragged; the stored one whenever that changes.
export function useDraft<T>(stored: T): [T, (value: T) => void] {
  const [value, setValue] = useState(stored);
  useEffect(() => setValue(stored), [stored]);
  return [value, setValue];
}

interface SliderProps {
  label: string;
  min: number;
  max: number;
  step: number;
  value: number;
  // Written once, when the pointer or key lets go.
  onCommit(value: number): void;
  valueText?(value: number): string;
  vertical?: boolean;
}

export function CommitSlider({ label, min, max, step, value, onCommit, valueText, vertical }: SliderProps) {
  const [draft, setDraft] = useDraft(value);
  // Read at the release, which may come after the last render.
  const latest = useRef({ draft, value, onCommit });
  latest.current = { draft, value, onCommit };
  const commit = () => {
    const { draft: chosen, value: stored, onCommit: write } = latest.current;
    if (chosen !== stored) write(chosen);
  };
  const slider = (
    <input
      type="range"
      className={vertical ? "settings-slider settings-slider-vertical" : "settings-slider"}
      aria-label={label}
      aria-valuetext={valueText?.(draft)}
      aria-orientation={vertical ? "vertical" : undefined}
      min={min}
      max={max}
      step={step}
      value={draft}
      onChange={(event) => setDraft(Number(event.target.value))}
      // Released anywhere, even beside the slider.
      onPointerDown={() => window.addEventListener("pointerup", commit, { once: true })}
      onKeyUp={commit}
      onBlur={commit}
    />
  );
  // A horizontal slider turned a quarter clockwise: its start at the top.
  return vertical ? <span className="settings-vertical-slot">{slider}</span> : slider;
}

// Enter leaves the field, which writes it.
export const blurOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === "Enter") event.currentTarget.blur();
};

// A button with a small list below it; a press outside closes the list.
export function MenuButton({ label, title, children }: { label: string; title: string; children: ReactNode }) {
  const [open, setOpen] = useState(false);
  const [anchor, setAnchor] = useState<HTMLElement | null>(null);
  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: PointerEvent) => {
      if (anchor && !anchor.contains(event.target as Node)) setOpen(false);
    };
    document.addEventListener("pointerdown", outside);
    return () => document.removeEventListener("pointerdown", outside);
  }, [open, anchor]);
  return (
    <span className="settings-menu" ref={setAnchor}>
      <button type="button" className="settings-small-button" title={title} aria-expanded={open} onClick={() => setOpen(!open)}>
        {label}
      </button>
      {open && (
        <div className="settings-menu-list" role="group" aria-label={title}>
          {children}
        </div>
      )}
    </span>
  );
}

export function DragHandle({ label, onDragStart }: { label: string; onDragStart(): void }) {
  return (
    <span className="settings-drag-handle" draggable aria-label={label} title={label} onDragStart={onDragStart}>
      ⠿
    </span>
  );
}

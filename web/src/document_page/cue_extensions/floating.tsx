// Pop-ups of the extension controls: drawn in the page's own layer (so a
// scrolling strip or a scaled cue does not clip them), placed above their
// control (below it where there is no room above) and aligned to its end,
// and closed by a press elsewhere.
import { createContext, useContext, useEffect, useLayoutEffect, useRef, useState, type ReactNode } from "react";
import { createPortal } from "react-dom";

import { useViewMode } from "../hooks";

import "./cue_extensions.css";

export interface FloatingProps {
  anchor: HTMLElement | null;
  // A press outside the pop-up and its anchor (and outside `keptBy`, when given).
  onOutsidePress?: () => void;
  keptBy?: Element | null;
  onEscape?: () => void;
  className?: string;
  // "above" (default) or "below" the anchor.
  side?: "above" | "below";
  role?: string;
  label?: string;
  children: ReactNode;
}

// Told by every pop-up while it is open, by whatever draws its anchor: the
// table keeps the row of an open pop-up drawn while it is scrolled away, so
// that the pop-up stays with its own cue. Answers what ends the hold.
export const PopupHoldContext = createContext<(() => () => void) | undefined>(undefined);

const GAP = 6;
const MARGIN = 8;

// The side a pop-up of `height` opens on: the one asked for where it fits in
// the window, else the other where that fits (a menu of a row at the
// window's foot opens upwards), else whichever has more room.
export function sideThatFits(rect: { top: number; bottom: number }, height: number, viewHeight: number, side: "above" | "below"): "above" | "below" {
  const room = { above: rect.top - GAP - MARGIN, below: viewHeight - rect.bottom - GAP - MARGIN };
  const other = side === "above" ? "below" : "above";
  if (height <= room[side]) return side;
  if (height <= room[other]) return other;
  return room[side] >= room[other] ? side : other;
}

// Aligned to the anchor's end, 6 px above or below it.
function placeBeside(rect: DOMRect, height: number, asked: "above" | "below"): React.CSSProperties {
  const right = Math.max(MARGIN, window.innerWidth - rect.right);
  const side = sideThatFits(rect, height, window.innerHeight, asked);
  return side === "above" ? { right, bottom: window.innerHeight - rect.top + GAP } : { right, top: rect.bottom + GAP };
}

export function Floating({ anchor, onOutsidePress, keptBy, onEscape, className, side = "above", role, label, children }: FloatingProps) {
  const panel = useRef<HTMLDivElement>(null);
  const hold = useContext(PopupHoldContext);
  useEffect(() => hold?.(), [hold]);
  const [place, setPlace] = useState<React.CSSProperties>({ visibility: "hidden" });
  const latest = useRef({ onOutsidePress, onEscape });
  latest.current = { onOutsidePress, onEscape };
  // Presses inside, including inside pop-ups opened from this one (their
  // events pass through it on the way up the component tree).
  const pressedInside = useRef(false);

  // Placed at once, then kept beside the anchor while the view scrolls (a
  // smooth scroll to the cue runs on after the pop-up opens), zooms or moves it.
  useLayoutEffect(() => {
    if (!anchor) return undefined;
    let shown = "";
    let frame = 0;
    const place = () => {
      const next = placeBeside(anchor.getBoundingClientRect(), panel.current?.offsetHeight ?? 0, side);
      const key = `${next.right},${next.top},${next.bottom}`;
      if (key !== shown) {
        shown = key;
        setPlace(next);
      }
      frame = requestAnimationFrame(place);
    };
    place();
    return () => cancelAnimationFrame(frame);
  }, [anchor, side]);

  useEffect(() => {
    const press = (event: PointerEvent) => {
      const inside = pressedInside.current;
      pressedInside.current = false;
      const target = event.target as Node;
      if (inside || panel.current?.contains(target) || anchor?.contains(target) || keptBy?.contains(target)) return;
      latest.current.onOutsidePress?.();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key !== "Escape" || !latest.current.onEscape) return;
      event.stopPropagation();
      latest.current.onEscape();
    };
    document.addEventListener("pointerdown", press);
    document.addEventListener("keydown", key, true);
    return () => {
      document.removeEventListener("pointerdown", press);
      document.removeEventListener("keydown", key, true);
    };
  }, [anchor, keptBy]);

  const layer = anchor?.closest(".document-page") ?? anchor?.closest(".app-shell") ?? document.body;
  return createPortal(
    <div ref={panel} className={`extension-floating ${className ?? ""}`} style={place} role={role} aria-label={label} onPointerDownCapture={() => (pressedInside.current = true)}>
      {children}
    </div>,
    layer,
  );
}

// A single-line text field with a label before it: Enter or a press
// elsewhere saves and closes, Escape closes without saving.
export function TextPopup({
  anchor,
  label,
  initial,
  fieldLabel,
  after,
  onSave,
  onClose,
  onText,
}: {
  anchor: HTMLElement | null;
  label: ReactNode;
  initial: string;
  fieldLabel: string;
  after?: ReactNode;
  onSave(text: string): void;
  onClose(): void;
  // Told of every change of the text.
  onText?(text: string): void;
}) {
  const [text, setText] = useState(initial);
  const field = useRef<HTMLInputElement>(null);
  const latest = useRef(text);
  latest.current = text;
  // A change of the page's mode closes it without saving.
  const mode = useViewMode();
  const openedIn = useRef(mode);
  useEffect(() => {
    if (mode !== openedIn.current) onClose();
  }, [mode, onClose]);
  useEffect(() => {
    field.current?.focus({ preventScroll: true });
    field.current?.select();
  }, []);
  const save = () => {
    onSave(latest.current);
    onClose();
  };
  return (
    <Floating anchor={anchor} className="text-popup" onOutsidePress={save} onEscape={onClose} role="dialog" label={fieldLabel}>
      <span className="text-popup-label">{label}</span>
      <input
        ref={field}
        className="text-popup-field"
        aria-label={fieldLabel}
        value={text}
        onChange={(event) => {
          setText(event.target.value);
          onText?.(event.target.value);
        }}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) {
            event.preventDefault();
            save();
          }
        }}
      />
      {after}
    </Floating>
  );
}

export interface MenuChoice {
  key: string;
  label: ReactNode;
  checked?: boolean;
  disabled?: boolean;
  onChoose(): void;
}

// A list of choices below or above its button, each with a radio mark.
export function ChoiceMenu({ anchor, label, choices, onClose, side = "below" }: { anchor: HTMLElement | null; label: string; choices: readonly MenuChoice[]; onClose(): void; side?: "above" | "below" }) {
  const list = useRef<HTMLUListElement>(null);
  useEffect(() => {
    list.current?.querySelector<HTMLElement>("button:not(:disabled)")?.focus({ preventScroll: true });
  }, []);
  return (
    <Floating anchor={anchor} className="choice-menu" onOutsidePress={onClose} onEscape={onClose} side={side}>
      <ul ref={list} className="menu-list" role="menu" aria-label={label}>
        {choices.map((choice) => (
          <li key={choice.key} role="none">
            <button
              type="button"
              role="menuitemradio"
              aria-checked={choice.checked === true}
              className="menu-item"
              disabled={choice.disabled}
              onClick={() => {
                choice.onChoose();
                onClose();
              }}
            >
              {choice.label}
            </button>
          </li>
        ))}
      </ul>
    </Floating>
  );
}

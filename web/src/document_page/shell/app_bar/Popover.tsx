// A button that opens a small panel below it: closed by Escape, by a press
// outside, or when the app bar asks all its pop-ups to close.
import { useEffect, useRef, useState, type ReactNode } from "react";

import { useWindowState } from "../../page_services";

export interface PopoverProps {
  label: ReactNode;
  title: string;
  disabled?: boolean;
  className?: string;
  badge?: number;
  children: (close: () => void) => ReactNode;
}

export function Popover({ label, title, disabled, className, badge, children }: PopoverProps) {
  const [open, setOpen] = useState(false);
  const root = useRef<HTMLDivElement>(null);
  const dismissToken = useWindowState((state) => state.appBarSwipeDismissToken);
  useEffect(() => setOpen(false), [dismissToken]);
  useEffect(() => {
    if (!open) return undefined;
    const onPress = (event: PointerEvent) => {
      if (!root.current?.contains(event.target as Node)) setOpen(false);
    };
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") setOpen(false);
    };
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("keydown", onKey);
    root.current?.querySelector<HTMLElement>(".popover-panel button, .popover-panel [tabindex]")?.focus();
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("keydown", onKey);
    };
  }, [open]);
  return (
    <div className={`popover ${className ?? ""}`} ref={root}>
      <button
        type="button"
        className="bar-button"
        title={title}
        aria-label={title}
        aria-haspopup="true"
        aria-expanded={open}
        disabled={disabled}
        onClick={() => setOpen((value) => !value)}
      >
        {label}
        {badge !== undefined && badge > 0 ? <span className="bar-badge">{badge}</span> : null}
      </button>
      {open ? <div className="popover-panel">{children(() => setOpen(false))}</div> : null}
    </div>
  );
}

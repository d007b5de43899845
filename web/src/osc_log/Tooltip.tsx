// A small tooltip beside its anchor while the anchor is hovered or focused.
// It is placed in window coordinates, so a scrolling table does not clip it.
import { useId, useLayoutEffect, useRef, useState, type ReactElement, type ReactNode } from "react";

interface Placement {
  left: number;
  top: number;
}

export function Tooltip({ text, children }: { text: string; children: (props: TooltipAnchorProps) => ReactElement }) {
  const id = useId();
  const anchor = useRef<HTMLElement | null>(null);
  const [open, setOpen] = useState(false);
  const [placement, setPlacement] = useState<Placement>();

  useLayoutEffect(() => {
    if (!open || !anchor.current) return;
    const rect = anchor.current.getBoundingClientRect();
    // Below the anchor, or above it near the bottom of the window.
    const below = rect.bottom + 6;
    setPlacement({ left: rect.left, top: below + 40 > window.innerHeight ? rect.top - 34 : below });
  }, [open, text]);

  const show = () => setOpen(true);
  const hide = () => setOpen(false);
  return (
    <>
      {children({
        ref: (element) => (anchor.current = element),
        "aria-describedby": open ? id : undefined,
        onPointerEnter: show,
        onPointerLeave: hide,
        onFocus: show,
        onBlur: hide,
      })}
      {open && placement && (
        <TooltipBubble id={id} placement={placement}>
          {text}
        </TooltipBubble>
      )}
    </>
  );
}

export interface TooltipAnchorProps {
  ref: (element: HTMLElement | null) => void;
  "aria-describedby": string | undefined;
  onPointerEnter: () => void;
  onPointerLeave: () => void;
  onFocus: () => void;
  onBlur: () => void;
}

function TooltipBubble({ id, placement, children }: { id: string; placement: Placement; children: ReactNode }) {
  return (
    <span id={id} role="tooltip" className="osc-log-tooltip" style={{ left: placement.left, top: placement.top }}>
      {children}
    </span>
  );
}

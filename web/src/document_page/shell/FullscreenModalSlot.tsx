// The full-screen modal slot: the dialog named by the window state, over a
// backdrop. Which dialogs exist is the page's slots' business.
//
// While a dialog is open its keys are its own: none reaches the page's key
// handlers (edit shortcuts, Find, mode switches). Keys pressed in the dialog
// stop at its frame once the dialog's own handlers have had them; keys from
// outside it (the focus left on the page behind) stop before anything sees
// them and bring the focus back to the dialog. Escape closes the dialog
// unless the dialog used it.
import { Suspense, useEffect, useRef, type KeyboardEvent as ReactKeyboardEvent } from "react";

import { usePageServices, useWindowState } from "../page_services";
import { setFullscreenModal } from "../window_state/window_state";
import type { DocumentPageSlots } from "../slots";

export function FullscreenModalSlot({ modals }: { modals: DocumentPageSlots["modals"] }) {
  const { window: pageWindow } = usePageServices();
  const current = useWindowState((state) => state.currentFullscreenModal);
  const Dialog = current === "none" ? undefined : modals?.[current];
  const close = () => pageWindow.update((state) => setFullscreenModal(state, "none"));
  const frame = useRef<HTMLDivElement>(null);
  const content = useRef<HTMLDivElement>(null);
  const open = Dialog !== undefined;

  useEffect(() => {
    if (!open) return undefined;
    const fromOutside = (event: KeyboardEvent) => {
      if (event.target instanceof Node && frame.current?.contains(event.target)) return;
      event.stopPropagation();
      event.preventDefault();
      if (event.type !== "keydown") return;
      if (event.key === "Escape") {
        if (!event.repeat) close();
      } else {
        // The next key goes to the dialog.
        content.current?.focus({ preventScroll: true });
      }
    };
    window.addEventListener("keydown", fromOutside, true);
    window.addEventListener("keyup", fromOutside, true);
    return () => {
      window.removeEventListener("keydown", fromOutside, true);
      window.removeEventListener("keyup", fromOutside, true);
    };
  });

  // The dialog takes the focus as it opens, unless the dialog itself took it
  // (one of its fields, or its frame), so that its keys start inside it.
  useEffect(() => {
    if (open && !content.current?.contains(document.activeElement)) content.current?.focus({ preventScroll: true });
  }, [open, current]);

  const onKeyDown = (event: ReactKeyboardEvent) => {
    event.stopPropagation();
    if (event.key === "Escape" && !event.defaultPrevented && !event.repeat) close();
  };

  if (!Dialog) return null;
  return (
    <div
      ref={frame}
      className="fullscreen-modal"
      role="dialog"
      aria-modal="true"
      data-modal={current}
      onKeyDown={onKeyDown}
      onKeyUp={(event) => event.stopPropagation()}
    >
      <div className="fullscreen-modal-backdrop" onClick={close} />
      <div ref={content} className="fullscreen-modal-content" tabIndex={-1}>
        {/* A dialog the page loads when first opened shows once its code is in. */}
        <Suspense fallback={null}>
          <Dialog close={close} />
        </Suspense>
      </div>
    </div>
  );
}

// The full-screen modal slot: the dialog named by the window state, over a
// backdrop. Which dialogs exist is the page's slots' business.
import { useEffect } from "react";

import { usePageServices, useWindowState } from "../page_services";
import { setFullscreenModal } from "../window_state/window_state";
import type { DocumentPageSlots } from "./slots";

export function FullscreenModalSlot({ modals }: { modals: DocumentPageSlots["modals"] }) {
  const { window } = usePageServices();
  const current = useWindowState((state) => state.currentFullscreenModal);
  const Dialog = current === "none" ? undefined : modals?.[current];
  const close = () => window.update((state) => setFullscreenModal(state, "none"));

  useEffect(() => {
    if (current === "none") return undefined;
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  });

  if (!Dialog) return null;
  return (
    <div className="fullscreen-modal" role="dialog" aria-modal="true" data-modal={current}>
      <div className="fullscreen-modal-backdrop" onClick={close} />
      <div className="fullscreen-modal-content">
        <Dialog close={close} />
      </div>
    </div>
  );
}

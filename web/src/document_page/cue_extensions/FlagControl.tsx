// The flag of a cue (clickable in every mode): a click flags the cue and
// opens its note, a click on a flagged cue opens the note, and Shift+click
// (or a click while the note is open) clears flag and note.
import { useEffect, useState } from "react";

import type { Cue } from "../../replica/types";
import { useShowActions } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { FlagIcon } from "../script_view/icons";
import { useShiftHeld } from "../shell/app_bar/FlaggedCuesButton";
import { setFlagPopoverTrigger } from "../window_state/window_state";
import { useCueState } from "./cue_state";
import { TextPopup } from "./floating";

export const CLEAR_FLAG_HINT = "Hold shift and click to clear flag";

// The note as stored: trimmed, and null when nothing is left.
export const storedNote = (text: string): string | null => text.trim() || null;

// The note pop-up of a flagged cue; saving keeps the flag.
export function FlagNotePopup({ cue, anchor, note, onClose }: { cue: Cue; anchor: HTMLElement | null; note: string | null; onClose(): void }) {
  const actions = useShowActions();
  return (
    <TextPopup
      anchor={anchor}
      label="Note"
      fieldLabel="Flag note"
      initial={note ?? ""}
      onSave={(text) => actions.setCueExtensionData(cue.id, { flag: { flagged: true, note: storedNote(text) } }, 0)}
      onClose={onClose}
    />
  );
}

export function FlagControl({ cue, body, answersNoteRequests }: { cue: Cue; body: Record<string, unknown>; answersNoteRequests: boolean }) {
  const actions = useShowActions();
  const services = usePageServices();
  const shift = useShiftHeld();
  const [button, setButton] = useState<HTMLButtonElement | null>(null);
  const [open, setOpen] = useCueState(cue.id, false);
  const flagged = body.flagged === true;
  const note = typeof body.note === "string" ? body.note : null;
  const requested = useWindowState((state) => state.flagPopoverTrigger === cue.id);

  useEffect(() => {
    if (!requested || !answersNoteRequests) return;
    if (flagged) setOpen(true);
    services.window.update((state) => setFlagPopoverTrigger(state, null));
  }, [requested, answersNoteRequests, flagged, services]);

  const click = (event: React.MouseEvent) => {
    event.stopPropagation();
    if (event.shiftKey || open) {
      actions.setCueExtensionData(cue.id, { flag: { flagged: false, note: null } }, 0);
      setOpen(false);
    } else if (flagged) {
      setOpen(true);
    } else {
      actions.setCueExtensionData(cue.id, { flag: { flagged: true, note: null } }, 0);
      setOpen(true);
    }
  };
  const title = flagged ? (shift ? CLEAR_FLAG_HINT : (note ?? undefined)) : "Flag";
  return (
    <>
      <button
        ref={setButton}
        type="button"
        className="extension-control extension-flag"
        data-flagged={flagged || undefined}
        title={title}
        aria-label={flagged ? "Flagged" : "Flag"}
        aria-pressed={flagged}
        onClick={click}
      >
        <FlagIcon size={18} filled={flagged} />
      </button>
      {open ? <FlagNotePopup cue={cue} anchor={button} note={note} onClose={() => setOpen(false)} /> : null}
    </>
  );
}

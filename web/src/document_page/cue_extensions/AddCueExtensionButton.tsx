// "Add Cue Extension": a menu with one row per kind (flag, timer, osc, clock)
// to remove the cue's last one of the kind or add one to the target cues.
import { useCallback, useEffect, useRef, useState } from "react";

import { EXTENSION_KINDS } from "../../replica/actions/cue_extensions";
import type { Cue, ExtensionKind } from "../../replica/types";
import { useSelection, useShow, useShowActions } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { countOfKind, extensionTargets } from "./extension_model";
import { useCueState } from "./cue_state";
import { Floating } from "./floating";
import { AddCircleIcon, ExtensionAddIcon, RemoveCircleIcon } from "./icons";

export const ADD_CUE_EXTENSION = "Add Cue Extension";

const KIND_NAMES: Record<ExtensionKind, string> = { flag: "Flag", timer: "Timer", osc: "OSC", clock: "Clock" };

// Whether one more extension of the kind may be added to the cue.
export function canAddExtension(cue: Cue, kind: ExtensionKind, timerCount: number): boolean {
  const count = countOfKind(cue, kind);
  if (kind === "timer") return count < timerCount;
  if (kind === "osc") return true;
  return count === 0;
}

// The menu, with what it reads of the show, exists only while it is open
// (a table draws one button per row).
function AddExtensionMenu({ cue, anchor, onClose }: { cue: Cue; anchor: HTMLElement | null; onClose(): void }) {
  const actions = useShowActions();
  const services = usePageServices();
  const { selected } = useSelection();
  const timerCount = useShow((show) => show.settings.timers.length);
  // The page closing every cue pop-up (cues collapsing) closes it too.
  const expanded = useWindowState((state) => state.expandedCues);
  const opened = useRef(expanded);
  useEffect(() => {
    if (expanded !== opened.current) onClose();
  }, [expanded, onClose]);

  const changed = (kind: ExtensionKind) => {
    if (kind === "osc" || kind === "timer") services.warnings.schedule();
  };
  return (
    <Floating anchor={anchor} className="extension-menu" side="below" onOutsidePress={onClose} onEscape={onClose} role="menu" label={ADD_CUE_EXTENSION}>
      {EXTENSION_KINDS.map((kind) => (
        <div key={kind} className="extension-menu-row" data-kind={kind}>
          <button
            type="button"
            className="extension-menu-icon"
            aria-label={`Remove ${KIND_NAMES[kind]}`}
            title={`Remove ${KIND_NAMES[kind]}`}
            disabled={countOfKind(cue, kind) === 0}
            onClick={() => {
              actions.removeCueExtensionData(cue.id, kind);
              changed(kind);
            }}
          >
            <RemoveCircleIcon size={16} />
          </button>
          <span className="extension-menu-name">{KIND_NAMES[kind]}</span>
          <button
            type="button"
            className="extension-menu-icon"
            aria-label={`Add ${KIND_NAMES[kind]}`}
            title={`Add ${KIND_NAMES[kind]}`}
            disabled={!canAddExtension(cue, kind, timerCount)}
            onClick={() => {
              actions.addCueExtensionData(extensionTargets(cue.id, selected), kind);
              changed(kind);
            }}
          >
            <AddCircleIcon size={16} />
          </button>
        </div>
      ))}
    </Floating>
  );
}

const ADD_ICON = <ExtensionAddIcon size={16} />;

export function AddCueExtensionButton({ cue }: { cue: Cue }) {
  const [button, setButton] = useState<HTMLButtonElement | null>(null);
  const [open, setOpen] = useCueState(cue.id, false);
  const close = useCallback(() => setOpen(false), [setOpen]);
  return (
    <>
      <button
        ref={setButton}
        type="button"
        className="extension-add"
        title={ADD_CUE_EXTENSION}
        aria-label={ADD_CUE_EXTENSION}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={(event) => {
          event.stopPropagation();
          setOpen(!open);
        }}
      >
        {ADD_ICON}
      </button>
      {open ? <AddExtensionMenu cue={cue} anchor={button} onClose={close} /> : null}
    </>
  );
}

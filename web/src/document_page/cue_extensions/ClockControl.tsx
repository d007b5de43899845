// A clock extension: GO stamps the time the cue fired. In edit mode an icon
// that says so; in the other modes the icon, with a green dot and the time
// once it fired (a click shows the time in a small pop-up).
import { useState } from "react";

import { ClockIcon } from "../script_view/icons";
import { formatTimeOfDay, type IndexedExtension } from "./extension_model";
import { useCueState } from "./cue_state";
import { Floating } from "./floating";

export const CLOCK_HINT = "Record the current time when this cue is triggered";

export function ClockControl({ cueId, extension, editing }: { cueId: string; extension: IndexedExtension; editing: boolean }) {
  const [button, setButton] = useState<HTMLButtonElement | null>(null);
  const [open, setOpen] = useCueState(cueId, false);
  const stamp = extension.body.displayTime;
  if (editing) {
    return (
      <span className="extension-control extension-clock" title={CLOCK_HINT} aria-label={CLOCK_HINT} role="img">
        <ClockIcon size={18} />
      </span>
    );
  }
  if (typeof stamp !== "number") {
    return (
      <span className="extension-control extension-clock" title="Clock" aria-label="Clock" role="img">
        <ClockIcon size={18} />
      </span>
    );
  }
  const text = `Cue fired at ${formatTimeOfDay(stamp)}`;
  return (
    <>
      <button
        ref={setButton}
        type="button"
        className="extension-control extension-clock"
        title={text}
        aria-label={text}
        aria-expanded={open}
        onClick={(event) => {
          event.stopPropagation();
          setOpen(!open);
        }}
      >
        <ClockIcon size={18} />
        <span className="extension-dot" />
      </button>
      {open ? (
        <Floating anchor={button} className="clock-popup" onOutsidePress={() => setOpen(false)} onEscape={() => setOpen(false)}>
          {text}
        </Floating>
      ) : null}
    </>
  );
}

// The pop-up above a cue with the texts of its active warnings, opened from
// the warnings list; it closes on a press outside the pop-up and its cue, on
// Escape, or when the cue has no active warning left.
import { useCallback, useEffect, useState } from "react";

import type { Cue } from "../../replica/types";
import { Floating } from "../cue_extensions/floating";
import { useWindowRule } from "../page_services";
import { setWarningPopoverTrigger } from "../window_state/window_state";
import { WarningIcon } from "./icons";
import { useShownWarnings, useWarningTexts } from "./use_warnings";

import "./warnings.css";

export function WarningPopover({ cue }: { cue: Cue }) {
  const rule = useWindowRule();
  const shown = useShownWarnings();
  const texts = useWarningTexts();
  const [anchor, setAnchor] = useState<HTMLSpanElement | null>(null);
  const active = shown.active.filter((warning) => warning.cueId === cue.id);
  const close = useCallback(() => rule(setWarningPopoverTrigger, null), [rule]);
  useEffect(() => {
    if (active.length === 0) close();
  }, [active.length, close]);
  return (
    <span ref={setAnchor} className="cue-popover-anchor">
      {anchor && active.length > 0 ? (
        <Floating
          anchor={anchor}
          className="cue-warning-popover"
          // A press on the cue itself (to open or move it) keeps the pop-up, which closes once the cue's warnings are gone.
          keptBy={anchor.closest(".cue-slot")}
          onOutsidePress={close}
          onEscape={close}
          role="dialog"
          label="Cue warnings"
        >
          <WarningIcon size={16} />
          <ul>
            {active.map((warning) => (
              <li key={warning.warningType}>{texts(cue, warning.warningType)}</li>
            ))}
          </ul>
        </Floating>
      ) : null}
    </span>
  );
}

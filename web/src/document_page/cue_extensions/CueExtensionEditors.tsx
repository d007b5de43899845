// The extension editors of a cue opened on the script, and the pop-up above
// a cue on the script: its flag note (asked for by the "f" key or the
// widgets window) or its warnings.
import { useCallback, useEffect, useState } from "react";

import { selectCurrentWindow } from "../../replica/selectors";
import type { Cue } from "../../replica/types";
import { useShow } from "../hooks";
import { useWindowRule } from "../page_services";
import { WarningPopover } from "../warnings/WarningPopover";
import { setFlagPopoverTrigger } from "../window_state/window_state";
import { AddCueExtensionButton } from "./AddCueExtensionButton";
import { ExtensionStrip } from "./ExtensionStrip";
import { firstFlagOf } from "./extension_model";
import { FlagNotePopup } from "./FlagControl";

import "./cue_extensions.css";

export function CueExtensionEditors({ cue }: { cue: Cue }) {
  return (
    <div className="cue-extension-editors">
      <ExtensionStrip cue={cue} editing />
      <AddCueExtensionButton cue={cue} />
    </div>
  );
}

function FlagNoteAbove({ cue }: { cue: Cue }) {
  const rule = useWindowRule();
  const [anchor, setAnchor] = useState<HTMLSpanElement | null>(null);
  const flag = firstFlagOf(cue);
  const close = useCallback(() => rule(setFlagPopoverTrigger, null), [rule]);
  // A cue that is not flagged has no note to show: the request just ends.
  useEffect(() => {
    if (!flag?.flagged) close();
  }, [flag?.flagged, close]);
  return (
    <span ref={setAnchor} className="cue-popover-anchor">
      {flag?.flagged && anchor ? <FlagNotePopup cue={cue} anchor={anchor} note={flag.note} onClose={close} /> : null}
    </span>
  );
}

export function CuePopover({ cue, kind }: { cue: Cue; kind: "flag" | "warning" }) {
  // In the table view its rows answer (the script view is hidden).
  const onScript = useShow((show, user) => selectCurrentWindow(show, user) !== "table");
  if (!onScript) return null;
  return kind === "warning" ? <WarningPopover cue={cue} /> : <FlagNoteAbove cue={cue} />;
}

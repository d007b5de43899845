// The go-to-cue box: "Go to Cue: " and a number; Enter goes to the cue it
// names, and with several matches each further Enter goes to the next.
import { useState } from "react";

import { matchCycleHelp } from "../../replica/cue_lookup";
import { useWindowRule, useWindowState } from "../page_services";
import type { PageActions } from "../slots";
import { setGoToCuePopover } from "../window_state/window_state";

export const NO_SUCH_CUE = "Cue does not exist or is invisible";

export function GoToCueBox({ actions }: { actions: PageActions }) {
  const open = useWindowState((state) => state.goToCuePopover);
  const rule = useWindowRule();
  const [query, setQuery] = useState("");
  const [cycle, setCycle] = useState(-1);
  const [help, setHelp] = useState("");
  if (!open) return null;

  const submit = () => {
    const matches = actions.cuesNamed(query);
    if (matches.length === 0) {
      setHelp(NO_SUCH_CUE);
      return;
    }
    if (matches.length === 1) {
      actions.goToCue(matches[0]!.id, { select: true, closeBox: true });
      setQuery("");
      setHelp("");
      return;
    }
    const next = (cycle + 1) % matches.length;
    setCycle(next);
    setHelp(matchCycleHelp(next, matches.length));
    actions.goToCue(matches[next]!.id, { select: true });
  };

  return (
    <div className="floating-box go-to-cue-box" role="dialog" aria-label="Go to Cue">
      <label className="floating-box-field">
        <span className="floating-box-label">Go to Cue: </span>
        <input
          autoFocus
          value={query}
          placeholder="LX 12"
          onChange={(event) => {
            setQuery(event.target.value);
            setCycle(-1);
            setHelp("");
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter") {
              event.preventDefault();
              submit();
            } else if (event.key === "Escape") {
              rule(setGoToCuePopover, false);
            }
          }}
        />
      </label>
      {help ? <div className="floating-box-help">{help}</div> : null}
    </div>
  );
}

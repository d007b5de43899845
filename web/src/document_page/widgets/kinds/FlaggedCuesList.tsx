// The flagged cues of visible categories, in show order: unflag a cue, go
// to it (opening its note in edit mode when it has one), read its note.
import { useMemo, type CSSProperties } from "react";

import { categoriesWithVisibility } from "../../../replica/selectors";
import { useShow, useShowActions, useViewMode } from "../../hooks";
import { cueNumberText } from "../../script_view/cue_text";
import { FlagIcon } from "../../script_view/icons";
import { firstFlag } from "../../shell/app_bar/FlaggedCuesButton";
import { useWidgetHost } from "../widget_host";

export function FlaggedCuesList() {
  const host = useWidgetHost();
  const show = useShowActions();
  const mode = useViewMode();
  const cues = useShow((state) => state.cues);
  const categories = useShow(categoriesWithVisibility);
  const rows = useMemo(() => {
    const byId = new Map(categories.map((category) => [category.id, category]));
    return cues.flatMap((cue) => {
      const category = byId.get(cue.cueCategory);
      const flag = firstFlag(cue);
      return category?.visible && flag?.flagged ? [{ cue, category, note: flag.note ?? "" }] : [];
    });
  }, [cues, categories]);
  return (
    <div className="widget-flagged">
      <span className="widget-caption">Flagged Cues: {rows.length}</span>
      <ul className="widget-flagged-rows">
        {rows.map(({ cue, category, note }) => {
          const label = `${category.shortHand}${cueNumberText(cue)}`;
          const color = category.color || "#9e9e9e";
          return (
            <li key={cue.id} className="widget-flagged-row">
              <button
                type="button"
                className="widget-icon-button widget-interactive-control"
                title={`Unflag ${label}`}
                aria-label={`Unflag ${label}`}
                onClick={() => show.setCueExtensionData(cue.id, { flag: { flagged: false, note: null } }, 0)}
              >
                <FlagIcon size={16} filled />
              </button>
              <button
                type="button"
                className="widget-flagged-cue widget-interactive-control"
                style={{ background: color } as CSSProperties}
                onClick={() => host.goToCue(cue.id, mode === "editMode" && note !== "")}
              >
                {label}
              </button>
              <span className="widget-flagged-note" title={note}>
                {note}
              </span>
            </li>
          );
        })}
      </ul>
    </div>
  );
}

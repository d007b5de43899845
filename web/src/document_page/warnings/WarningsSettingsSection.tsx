// The show settings' "Warnings" section: one row per kind with its switch,
// how many cues have it now (whether or not it is enabled) and how many of
// those ignore it. For the settings dialog to show.
import { useMemo } from "react";

import { categoriesWithVisibility } from "../../replica/selectors";
import { WARNING_TITLES, WARNING_TYPES, enabledWarningTypes } from "../../replica/warnings/warning_kinds";
import { cueWarningLabel } from "../../replica/warnings/warning_messages";
import { findCuesWithWarning, ignoresWarning } from "../../replica/warnings/warning_rules";
import { useShow, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { WarningIcon } from "./icons";
import { viewerPageWidths } from "./use_warnings";
import { warningCheckInput } from "./warning_checks";

import "./warnings.css";

export const WARNINGS_SECTION = { id: "warnings", title: "Warnings", blurb: "Overlap & layout checks", heading: "Show health" } as const;

export function WarningsSettingsSection() {
  const services = usePageServices();
  const show = useShowActions();
  const state = useShow((current) => current);
  const categories = useShow(categoriesWithVisibility);
  const rows = useMemo(() => {
    const input = warningCheckInput(state, viewerPageWidths(services));
    const enabled = enabledWarningTypes(state.settings);
    return WARNING_TYPES.map((kind) => {
      const cues = findCuesWithWarning(kind, input);
      const ignored = cues.filter((cue) => ignoresWarning(cue, kind));
      return {
        kind,
        enabled: enabled.includes(kind),
        cues: cues.map((cue) => cueWarningLabel(cue, categories)),
        ignored: ignored.map((cue) => cueWarningLabel(cue, categories)),
      };
    });
  }, [state, categories, services]);

  return (
    <section className="warnings-settings" aria-labelledby="warnings-settings-heading">
      <h3 id="warnings-settings-heading">{WARNINGS_SECTION.heading}</h3>
      <table>
        <thead>
          <tr>
            <th>Enabled</th>
            <th aria-label="Icon" />
            <th>Warning</th>
            <th>Cues</th>
            <th>Ignored</th>
          </tr>
        </thead>
        <tbody>
          {rows.map((row) => (
            <tr key={row.kind} data-warning-kind={row.kind}>
              <td>
                <input
                  type="checkbox"
                  aria-label={`${WARNING_TITLES[row.kind]} enabled`}
                  checked={row.enabled}
                  onChange={(event) => {
                    show.setWarningTypeDisabled(row.kind, !event.target.checked);
                    services.warnings.schedule();
                  }}
                />
              </td>
              <td className="warnings-settings-icon">
                <WarningIcon size={16} />
              </td>
              <td>{WARNING_TITLES[row.kind]}</td>
              <td title={row.cues.length > 0 ? row.cues.join(", ") : "No cues with this warning"}>{row.cues.length}</td>
              <td title={row.ignored.length > 0 ? row.ignored.join(", ") : "None ignored"}>{row.ignored.length}</td>
            </tr>
          ))}
        </tbody>
      </table>
    </section>
  );
}

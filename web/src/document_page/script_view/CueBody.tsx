// A cue as the script shows it when collapsed: its category's colour, its
// label, its notes and small markers of its extensions. Every text from the
// show is rendered as text.
import { memo, type CSSProperties } from "react";

import type { CategoryWithVisibility } from "../../replica/selectors";
import type { Cue } from "../../replica/types";
import { cueLabel, cueNotesText, inkOn } from "./cue_text";
import { ClockIcon, FlagIcon, OscIcon, TimerIcon } from "./icons";

export type CueFocusField = "number" | "notes";

export interface CueBodyProps {
  cue: Cue;
  category: CategoryWithVisibility;
  // "Fires with LX-3": the cue this one is linked to.
  firesWith?: string;
  selected: boolean;
  // The hovered target of an arrow being drawn or a cue being added.
  target: boolean;
  // Complete or skipped in performance mode.
  dimmed: boolean;
  standby: boolean;
  onOpen?: (field: CueFocusField) => void;
}

function extensionKinds(cue: Cue): { kind: string; flagged?: boolean }[] {
  const list = Array.isArray(cue.cueExtensions) ? cue.cueExtensions : [];
  return list.flatMap((extension) => {
    if (!extension || typeof extension !== "object") return [];
    if (extension.flag) return [{ kind: "flag", flagged: extension.flag.flagged === true }];
    for (const kind of ["timer", "clock", "osc"]) if (extension[kind]) return [{ kind }];
    return [];
  });
}

const markerIcons: Record<string, (flagged?: boolean) => JSX.Element> = {
  flag: (flagged) => <FlagIcon size={14} filled={flagged} title={flagged ? "Flagged" : "Flag"} />,
  timer: () => <TimerIcon size={14} title="Timer" />,
  clock: () => <ClockIcon size={14} title="Clock" />,
  osc: () => <OscIcon size={14} title="OSC message" />,
};

export const CueBody = memo(function CueBody(props: CueBodyProps) {
  const { cue, category } = props;
  const color = category.color || "#9e9e9e";
  const notes = category.settings?.notesHidden ? "" : cueNotesText(cue);
  const markers = extensionKinds(cue);
  const style = { "--cue-color": color, "--cue-ink": inkOn(color) } as CSSProperties;
  const open = (field: CueFocusField) => (event: React.MouseEvent) => {
    if (!props.onOpen) return;
    event.stopPropagation();
    props.onOpen(field);
  };
  return (
    <div
      className="cue-body"
      style={style}
      data-selected={props.selected || undefined}
      data-target={props.target || undefined}
      data-dimmed={props.dimmed || undefined}
      onClick={open("notes")}
    >
      {props.standby ? <span className="cue-standby-marker" aria-label="Standby" /> : null}
      {props.firesWith ? <span className="cue-fires-with">Fires with {props.firesWith}</span> : null}
      <span className="cue-label" onClick={open("number")}>
        {cueLabel(category, cue)}
      </span>
      {notes ? (
        <span className="cue-notes" onClick={open("notes")}>
          {notes}
        </span>
      ) : null}
      {markers.length > 0 ? (
        <span className="cue-markers">
          {markers.map((marker, index) => (
            <span key={index} className={`cue-marker cue-marker-${marker.kind}`} data-flagged={marker.flagged || undefined}>
              {markerIcons[marker.kind]!(marker.flagged)}
            </span>
          ))}
        </span>
      ) : null}
    </div>
  );
});

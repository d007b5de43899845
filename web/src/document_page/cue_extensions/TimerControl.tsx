// A timer extension: in edit mode a command button (start, pause, reset,
// record) and a timer button, each with its menu; in the other modes the
// command's icon (in the warning colour while the timer runs), the timer's
// colour bar and, once GO recorded a time, a green dot.
import { useState, type ReactNode } from "react";

import { isObject } from "../../replica/json";
import type { Cue } from "../../replica/types";
import { useSelection, useSession, useShow, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import { TimerIcon } from "../script_view/icons";
import { useCueState } from "./cue_state";
import { ChoiceMenu } from "./floating";
import { PauseIcon, PencilIcon, PlayIcon, QuestionIcon, RadioIcon, SkipBackIcon } from "./icons";
import { extensionTargets, formatRecordedTime, shownTimer, timerName, type IndexedExtension } from "./extension_model";

export const TIMER_COMMANDS = ["start", "pause", "reset", "record"] as const;

const commandIcons: Record<string, () => ReactNode> = {
  start: () => <PlayIcon size={10} />,
  pause: () => <PauseIcon size={10} />,
  reset: () => <SkipBackIcon size={10} />,
  record: () => <PencilIcon size={10} />,
};
export const commandIcon = (command: string) => (commandIcons[command] ?? (() => <QuestionIcon size={10} />))();

export const timerTooltip = (command: string, name: string) => `When triggered, this cue will ${command} the ${name} timer`;

export function recordedTimeLine(command: string, displayTime: unknown): string | undefined {
  if (typeof displayTime !== "number") return undefined;
  return command === "pause" ? `Timer paused on ${formatRecordedTime(displayTime)}` : `Recorded Time: ${formatRecordedTime(displayTime)}`;
}

function TimerGlyph({ command }: { command: string }) {
  return (
    <span className="timer-glyph">
      <TimerIcon size={18} />
      <span className="timer-glyph-command">{commandIcon(command)}</span>
    </span>
  );
}

export function TimerControl({ cue, extension, editing }: { cue: Cue; extension: IndexedExtension; editing: boolean }) {
  const actions = useShowActions();
  const services = usePageServices();
  const { selected } = useSelection();
  const timers = useShow((show) => show.settings.timers);
  const { body, index } = extension;
  const command = typeof body.command === "string" ? body.command : "";
  const { id: timerId, definition } = shownTimer(body, timers);
  const name = timerName(definition);
  const color = typeof definition?.color === "string" ? definition.color : "#9e9e9e";
  const running = useSession((session) => {
    const runtime = isObject(session.root.timers) ? session.root.timers[timerId] : undefined;
    return isObject(runtime) && runtime.running === true;
  });
  const [menu, setMenu] = useCueState<"command" | "timer" | undefined>(cue.id, undefined);
  const [commandButton, setCommandButton] = useState<HTMLButtonElement | null>(null);
  const [timerButton, setTimerButton] = useState<HTMLButtonElement | null>(null);

  if (!editing) {
    const recorded = recordedTimeLine(command, body.displayTime);
    return (
      <span className="extension-control extension-timer-display" data-running={running || undefined} title={[timerTooltip(command, name), recorded].filter(Boolean).join("\n")}>
        <TimerGlyph command={command} />
        <span className="timer-bar" style={{ background: color }} />
        {recorded ? <span className="extension-dot" /> : null}
      </span>
    );
  }

  // Timers another timer extension of this cue uses are not offered.
  const otherTimers = new Set<string>();
  let own = 0;
  for (const entry of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
    if (!isObject(entry?.timer)) continue;
    if (own++ !== index) otherTimers.add(shownTimer(entry.timer as Record<string, unknown>, timers).id);
  }

  return (
    <span className="extension-control extension-timer">
      <button
        ref={setCommandButton}
        type="button"
        className="extension-button"
        title={timerTooltip(command, name)}
        aria-label={`Timer command: ${command}`}
        aria-expanded={menu === "command"}
        onClick={() => setMenu(menu === "command" ? undefined : "command")}
      >
        <TimerGlyph command={command} />
      </button>
      <button
        ref={setTimerButton}
        type="button"
        className="extension-button"
        title={`${name} timer selected`}
        aria-label={`${name} timer selected`}
        aria-expanded={menu === "timer"}
        onClick={() => setMenu(menu === "timer" ? undefined : "timer")}
      >
        <span className="timer-swatch" style={{ background: color }} />
      </button>
      {menu === "command" ? (
        <ChoiceMenu
          anchor={commandButton}
          label="Timer command"
          onClose={() => setMenu(undefined)}
          choices={TIMER_COMMANDS.map((choice) => ({
            key: choice,
            checked: choice === command,
            label: (
              <>
                <RadioIcon size={14} checked={choice === command} />
                <span className="menu-item-text">{choice}</span>
              </>
            ),
            onChoose: () => {
              actions.setCueExtensionData(cue.id, { timer: { ...body, command: choice, displayTime: null, timerId } as never }, index);
              services.warnings.schedule();
            },
          }))}
        />
      ) : null}
      {menu === "timer" ? (
        <ChoiceMenu
          anchor={timerButton}
          label="Timer"
          onClose={() => setMenu(undefined)}
          choices={timers.map((timer) => ({
            key: timer.id,
            checked: timer.id === timerId,
            disabled: otherTimers.has(timer.id),
            label: (
              <>
                <RadioIcon size={14} checked={timer.id === timerId} />
                <span className="timer-swatch timer-swatch-small" style={{ background: typeof timer.color === "string" ? timer.color : "#9e9e9e" }} />
                <span className="menu-item-text">{timerName(timer)}</span>
              </>
            ),
            onChoose: () => {
              actions.setCueTimerId(extensionTargets(cue.id, selected), timer.id, index);
              services.warnings.schedule();
            },
          }))}
        />
      ) : null}
    </span>
  );
}

// The "Timers" section: the show's timers, their starting times, colours,
// directions and negatives; every timer but the default one can go.
import { DEFAULT_TIMER_ID } from "../../replica/constants";
import { isFiniteNumber } from "../../replica/json";
import type { TimerDefinition } from "../../replica/types";
import { useShow, useShowActions } from "../hooks";
import { blurOnEnter, SettingsCard, useDraft } from "./controls";
import { ItemTable } from "./item_table";
import { nextItemColor } from "./sections";
import { formatStartTime, parseStartTime } from "./start_time";

type ShowActions = ReturnType<typeof useShowActions>;

export const DELETE_TIMER_QUESTION =
  "Deleting a timer removes all timer cue extensions and stopwatch widgets that use it. Proceed?";

function TimerCells({ timer, actions }: { timer: TimerDefinition; actions: ShowActions }) {
  const { id } = timer;
  const stored = formatStartTime(isFiniteNumber(timer.startingAt) ? timer.startingAt : 0);
  const [start, setStart] = useDraft(stored);
  const update = (changes: Partial<TimerDefinition>) => actions.updateTimerDefinition(id, changes);
  const countsDown = timer.direction === "countDown";
  return (
    <>
      <td>
        <input aria-label="Name" value={timer.name} onChange={(event) => update({ name: event.target.value })} />
      </td>
      <td>
        <input
          aria-label="Starting At"
          className="settings-time"
          placeholder="HH:MM:SS"
          title="The time shown when this timer is reset. Enter seconds, MM:SS, or HH:MM:SS."
          value={start}
          onChange={(event) => setStart(event.target.value)}
          onKeyDown={blurOnEnter}
          onBlur={() => {
            const milliseconds = parseStartTime(start);
            if (milliseconds === undefined) return setStart(stored);
            setStart(formatStartTime(milliseconds));
            if (milliseconds !== timer.startingAt) update({ startingAt: milliseconds });
          }}
        />
      </td>
      <td>
        <input type="color" aria-label="Color" value={timer.color} onChange={(event) => update({ color: event.target.value })} />
      </td>
      <td>
        <button
          type="button"
          className="settings-small-button"
          title={countsDown ? "The timer will count down" : "The timer will count up"}
          onClick={() => update({ direction: countsDown ? "countUp" : "countDown" })}
        >
          {countsDown ? "Count down" : "Count up"}
        </button>
      </td>
      <td>
        <input
          type="checkbox"
          aria-label="Negatives"
          title="The timer will go into negative numbers instead of stopping at zero."
          checked={timer.allowNegative === true}
          onChange={(event) => update({ allowNegative: event.target.checked })}
        />
      </td>
    </>
  );
}

export function TimersSection() {
  const actions = useShowActions();
  const timers = useShow((show) => show.settings.timers);
  return (
    <SettingsCard title="Customize Timers">
      <ItemTable
        kind="timer"
        items={timers}
        headers={["Name", "Starting At", "Color", "Direction", "Negatives"]}
        move={actions.moveTimerDefinitionPosition}
        deletion={{ title: "Delete Timer", text: DELETE_TIMER_QUESTION, run: (id) => actions.deleteTimerDefinition(id) }}
        undeletable={(timer) => (timer.id === DEFAULT_TIMER_ID ? "Default timer cannot be deleted" : undefined)}
        cells={(timer) => <TimerCells timer={timer} actions={actions} />}
        addLabel="Add Timer"
        onAdd={() => actions.addTimerDefinition({ name: "New Timer", color: nextItemColor(timers.length) })}
      />
    </SettingsCard>
  );
}

// The "Timers" section: the show's timers, their starting times, colours,
// directions and negatives; every timer but the default one can go.
import { DEFAULT_TIMER_ID } from "../../replica/constants";
import { isFiniteNumber } from "../../replica/json";
import type { TimerDefinition } from "../../replica/types";
import { useShow, useShowActions } from "../hooks";
import { blurOnEnter, DragHandle, SettingsCard, useDraft } from "./controls";
import { SettingsIcon } from "./icons";
import { useRowDrag } from "./row_drag";
import { nextItemColor } from "./sections";
import { formatStartTime, parseStartTime } from "./start_time";
import { useQuestion } from "./use_question";

type ShowActions = ReturnType<typeof useShowActions>;

export const DELETE_TIMER_QUESTION =
  "Deleting a timer removes all timer cue extensions and stopwatch widgets that use it. Proceed?";

function TimerRow({
  timer,
  actions,
  onDelete,
  drag,
}: {
  timer: TimerDefinition;
  actions: ShowActions;
  onDelete(): void;
  drag: { start(): void; drop(): void };
}) {
  const { id } = timer;
  const stored = formatStartTime(isFiniteNumber(timer.startingAt) ? timer.startingAt : 0);
  const [start, setStart] = useDraft(stored);
  const update = (changes: Partial<TimerDefinition>) => actions.updateTimerDefinition(id, changes);
  const countsDown = timer.direction === "countDown";
  const isDefault = id === DEFAULT_TIMER_ID;
  return (
    <tr onDragOver={(event) => event.preventDefault()} onDrop={drag.drop} data-timer={id}>
      <td>
        <DragHandle label="Move timer" onDragStart={drag.start} />
      </td>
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
      <td>
        <button
          type="button"
          className="settings-icon-button"
          aria-label="Delete timer"
          title={isDefault ? "Default timer cannot be deleted" : "Delete timer"}
          disabled={isDefault}
          onClick={onDelete}
        >
          <SettingsIcon name="delete" size={18} />
        </button>
      </td>
    </tr>
  );
}

export function TimersSection() {
  const actions = useShowActions();
  const timers = useShow((show) => show.settings.timers);
  const [ask, question] = useQuestion();
  const dragRow = useRowDrag(
    timers.map((timer) => timer.id),
    actions.moveTimerDefinitionPosition,
  );
  return (
    <SettingsCard title="Customize Timers">
      <div className="settings-table-scroll">
        <table className="settings-table">
          <thead>
            <tr>
              <th aria-label="Order" />
              <th>Name</th>
              <th>Starting At</th>
              <th>Color</th>
              <th>Direction</th>
              <th>Negatives</th>
              <th>Delete</th>
            </tr>
          </thead>
          <tbody>
            {timers.map((timer) => (
              <TimerRow key={timer.id} timer={timer} actions={actions} onDelete={() =>
                  ask({ title: "Delete Timer", text: DELETE_TIMER_QUESTION, onConfirm: () => actions.deleteTimerDefinition(timer.id) })
                } drag={dragRow(timer.id)} />
            ))}
          </tbody>
        </table>
      </div>
      <button
        type="button"
        className="settings-add-button"
        onClick={() => actions.addTimerDefinition({ name: "New Timer", color: nextItemColor(timers.length) })}
      >
        Add Timer
      </button>
      {question}
    </SettingsCard>
  );
}

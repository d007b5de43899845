// The show's timers: a list of all of them, and a stopwatch of one. Values
// redraw on every animation frame only while a timer shown runs.
import { useEffect, useRef, useState, type CSSProperties } from "react";

import { DEFAULT_TIMER_ID } from "../../../replica/constants";
import { findTimerDefinition, formatTimerValue, isCountingDown, timerDisplayTime } from "../../../replica/performance/timers";
import type { TimerDefinition, TimerRuntime } from "../../../replica/types";
import { useSessionActions, useShow, useShowActions } from "../../hooks";
import { SettingsIcon } from "../../script_view/icons";
import { stopwatchTimerId } from "../catalogue";
import { CheckIcon, PauseIcon, PlayIcon, ResetIcon } from "../icons";
import { useWidgetHost } from "../widget_host";
import { RunningMark, runtimeOf, shortened, useFrameClock, useTimerRuntimes } from "./common";

// The list shows its buttons only when wider than this.
export const TIMER_LIST_BUTTONS_WIDTH = 300;

function useTimers(): readonly TimerDefinition[] {
  return useShow((show) => (Array.isArray(show.settings.timers) ? show.settings.timers : []));
}

function TimerValue({ definition, runtime, now, large = false }: { definition: TimerDefinition | undefined; runtime: TimerRuntime; now: number; large?: boolean }) {
  const value = timerDisplayTime(definition, runtime, now);
  return (
    <span className={large ? "timer-value timer-value-large" : "timer-value"} data-negative={value < 0 || undefined}>
      {formatTimerValue(value)}
    </span>
  );
}

function TimerButtons({ id, running, className = "" }: { id: string; running: boolean; className?: string }) {
  const session = useSessionActions();
  return (
    <span className={`timer-buttons ${className}`}>
      <button type="button" className="widget-icon-button widget-interactive-control" title="Start timer" aria-label="Start timer" disabled={running} onClick={() => session.startTimer(id)}>
        <PlayIcon size={16} />
      </button>
      <button type="button" className="widget-icon-button widget-interactive-control" title="Pause timer" aria-label="Pause timer" disabled={!running} onClick={() => session.stopTimer(id)}>
        <PauseIcon size={16} />
      </button>
      <button type="button" className="widget-icon-button widget-interactive-control" title="Reset timer" aria-label="Reset timer" onClick={() => session.resetTimer(id)}>
        <ResetIcon size={16} />
      </button>
    </span>
  );
}

function useWidth() {
  const element = useRef<HTMLDivElement>(null);
  const [width, setWidth] = useState(0);
  useEffect(() => {
    const node = element.current;
    if (!node) return undefined;
    const observer = new ResizeObserver(() => setWidth(node.offsetWidth));
    observer.observe(node);
    setWidth(node.offsetWidth);
    return () => observer.disconnect();
  }, []);
  return { element, width };
}

export function TimerList() {
  const timers = useTimers();
  const runtimes = useTimerRuntimes();
  const now = useFrameClock(timers.some((timer) => runtimeOf(runtimes, timer.id).running));
  const { element, width } = useWidth();
  const buttons = width > TIMER_LIST_BUTTONS_WIDTH;
  return (
    <div className="widget-timer-list" ref={element}>
      <span className="widget-caption widget-caption-upper">Timers</span>
      <ul>
        {timers.map((timer) => {
          const runtime = runtimeOf(runtimes, timer.id);
          return (
            <li key={timer.id} className="timer-row" data-running={runtime.running || undefined}>
              <span className="timer-bar" style={{ background: timer.color } as CSSProperties} />
              <span className="timer-name" title={timer.name}>
                {shortened(String(timer.name ?? ""), 15)}
              </span>
              {runtime.running ? <RunningMark countingDown={isCountingDown(timer)} /> : null}
              <TimerValue definition={timer} runtime={runtime} now={now} />
              <TimerButtons id={timer.id} running={runtime.running} className={buttons ? "" : "timer-buttons-hidden"} />
            </li>
          );
        })}
      </ul>
    </div>
  );
}

export function Stopwatch({ widgetType, widgetId, editable }: { widgetType: unknown; widgetId: string; editable: boolean }) {
  const host = useWidgetHost();
  const show = useShowActions();
  const timers = useTimers();
  const id = stopwatchTimerId(widgetType);
  const definition = findTimerDefinition(timers, id);
  const runtime = runtimeOf(useTimerRuntimes(), id);
  const now = useFrameClock(runtime.running && !editable);
  const [picking, setPicking] = useState(false);
  useEffect(() => {
    if (!editable) setPicking(false);
  }, [editable]);
  return (
    <div className="widget-stopwatch" data-running={runtime.running || undefined}>
      <div className="stopwatch-header">
        <span className="timer-bar timer-bar-tall" style={{ background: definition?.color ?? "#9e9e9e" } as CSSProperties} />
        <span className="timer-name" title={definition?.name ?? "Timer"}>
          {shortened(String(definition?.name ?? "Timer"), 10)}
        </span>
        {editable ? (
          <span className="stopwatch-picker">
            <button
              type="button"
              className="widget-icon-button widget-interactive-control"
              title="Choose timer"
              aria-label="Choose timer"
              aria-expanded={picking}
              onClick={() => setPicking(!picking)}
            >
              <SettingsIcon size={16} />
            </button>
            {picking ? (
              <ul className="stopwatch-timers widget-interactive-control" role="menu">
                {timers.map((timer) => (
                  <li key={timer.id} role="none">
                    <button
                      type="button"
                      role="menuitemradio"
                      aria-checked={timer.id === id}
                      className="add-widget-item"
                      onClick={() => {
                        setPicking(false);
                        show.setWidgetType(widgetId, { stopwatch: { timerId: timer.id } }, host.target);
                      }}
                    >
                      <span className="stopwatch-tick">{timer.id === id ? <CheckIcon size={14} /> : null}</span>
                      {String(timer.name ?? "")}
                    </button>
                  </li>
                ))}
              </ul>
            ) : null}
          </span>
        ) : (
          <>
            {runtime.running ? <RunningMark countingDown={isCountingDown(definition)} /> : null}
            <TimerValue definition={definition} runtime={runtime} now={now} large />
          </>
        )}
      </div>
      <TimerButtons id={id ?? DEFAULT_TIMER_ID} running={runtime.running} />
    </div>
  );
}

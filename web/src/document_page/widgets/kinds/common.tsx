// Pieces the widget kinds share: the cue badge, the caption, the clock of a
// running timer, and the show's timers with their run states.
import { useEffect, useState, type CSSProperties } from "react";

import { isObject } from "../../../replica/json";
import { IDLE_TIMER } from "../../../replica/session_schema";
import type { CategoryWithVisibility } from "../../../replica/selectors";
import type { Cue, TimerRuntime } from "../../../replica/types";
import { useSession } from "../../hooks";
import { cueLabel, inkOn } from "../../script_view/cue_text";

// A rounded box in the category's colour: "LX-12", or just "LX-" (or "None") at half opacity without a cue.
export function CueBadge({ category, cue, none = false, className = "" }: { category: CategoryWithVisibility | undefined; cue: Cue | undefined; none?: boolean; className?: string }) {
  const color = cue || !none ? (category?.color ?? "#9e9e9e") : "#9e9e9e";
  const style = { background: color, color: inkOn(color) } as CSSProperties;
  const text = cue ? cueLabel(category, cue) : none ? "None" : `${category?.shortHand ?? "??"}-`;
  return (
    <span className={`cue-badge ${className}`} style={style} data-empty={cue ? undefined : true}>
      {text}
    </span>
  );
}

export function Caption({ children }: { children: string }) {
  return <span className="widget-caption">{children}</span>;
}

// The time now, renewed on every animation frame while `running`.
export function useFrameClock(running: boolean): number {
  const [now, setNow] = useState(Date.now);
  useEffect(() => {
    if (!running) {
      setNow(Date.now());
      return undefined;
    }
    let frame = requestAnimationFrame(function tick() {
      setNow(Date.now());
      frame = requestAnimationFrame(tick);
    });
    return () => cancelAnimationFrame(frame);
  }, [running]);
  return now;
}

export function useTimerRuntimes(): Readonly<Record<string, TimerRuntime>> {
  return useSession((session) => (isObject(session.root.timers) ? session.root.timers : {}));
}

export function runtimeOf(runtimes: Readonly<Record<string, TimerRuntime>>, id: string): TimerRuntime {
  const runtime = runtimes[id];
  return isObject(runtime) ? runtime : IDLE_TIMER;
}

// A triangle while a timer runs: up when it counts up, down when it counts down.
export function RunningMark({ countingDown }: { countingDown: boolean }) {
  return (
    <span className="timer-running" aria-label={countingDown ? "Counting down" : "Counting up"} title={countingDown ? "Counting down" : "Counting up"}>
      {countingDown ? "▼" : "▲"}
    </span>
  );
}

export function shortened(text: string, limit: number): string {
  return text.length > limit ? `${text.slice(0, limit)}...` : text;
}

// What a timer shows: its value from its definition and run state, and the
// text of that value.
import { DEFAULT_TIMER_ID } from "../constants";
import { isFiniteNumber, isObject } from "../json";
import type { TimerDefinition, TimerRuntime } from "../types";

export interface TimerShape {
  direction?: unknown;
  startingAt?: unknown;
  allowNegative?: unknown;
}

const number = (value: unknown) => (isFiniteNumber(value) ? value : 0);

export function isCountingDown(definition: TimerShape | undefined): boolean {
  return definition?.direction === "countDown";
}

// Milliseconds counted so far: the stashed time, plus the time since the start while running.
export function elapsedTime(runtime: Partial<TimerRuntime> | undefined, now: number): number {
  const stashed = number(runtime?.stashedTime);
  return runtime?.running === true ? stashed + (now - number(runtime.startTime)) : stashed;
}

// The shown value in milliseconds. A timer without a definition counts up
// from 0 and never goes below it.
export function timerDisplayTime(definition: TimerShape | undefined, runtime: Partial<TimerRuntime> | undefined, now: number): number {
  const elapsed = elapsedTime(runtime, now);
  const start = number(definition?.startingAt);
  const value = isCountingDown(definition) ? start - elapsed : start + elapsed;
  return definition?.allowNegative === true ? value : Math.max(0, value);
}

const two = (value: number) => String(value).padStart(2, "0");

// "-" when negative; MM:SS.hh under an hour, HH:MM:SS under a day, then "Nd HH:MM:SS".
export function formatTimerValue(milliseconds: number): string {
  const value = isFiniteNumber(milliseconds) ? milliseconds : 0;
  const sign = value < 0 ? "-" : "";
  const total = Math.floor(Math.abs(value));
  const hundredths = Math.floor((total % 1000) / 10);
  const seconds = Math.floor(total / 1000) % 60;
  const minutes = Math.floor(total / 60000) % 60;
  const hours = Math.floor(total / 3600000);
  if (hours === 0) return `${sign}${two(minutes)}:${two(seconds)}.${two(hundredths)}`;
  if (hours < 24) return `${sign}${two(hours)}:${two(minutes)}:${two(seconds)}`;
  return `${sign}${Math.floor(hours / 24)}d ${two(hours % 24)}:${two(minutes)}:${two(seconds)}`;
}

// A timer extension's timer: its "timerId", or the built-in timer.
export function timerIdOf(timer: unknown): string {
  return isObject(timer) && typeof timer.timerId === "string" ? timer.timerId : DEFAULT_TIMER_ID;
}

export function findTimerDefinition(definitions: readonly TimerDefinition[], id: string): TimerDefinition | undefined {
  return definitions.find((definition) => isObject(definition) && definition.id === id);
}

// The session document as the page reads it.
import { DEFAULT_TIMER_ID, DEFAULT_USER_KEY } from "./constants";
import { dict, list, record, value, type DocumentSchema } from "./mirror/schema";
import type { TimerRuntime } from "./types";

export const IDLE_TIMER: Readonly<TimerRuntime> = Object.freeze({ running: false, startTime: 0, stashedTime: 0 });

const timer = record({ running: value(false), startTime: value(0), stashedTime: value(0) });
const selections = dict(list(value()));

export const sessionSchema: DocumentSchema = {
  selectedCuesEditByUsername: { container: "map", schema: selections, initial: () => ({ [DEFAULT_USER_KEY]: [] }) },
  selectedCuesPerformanceByUsername: {
    container: "map",
    schema: selections,
    initial: () => ({ [DEFAULT_USER_KEY]: [] }),
  },
  cueStandbyStates: { container: "map", schema: dict(value()), initial: () => ({}) },
  root: {
    container: "map",
    schema: record({ timers: { ...dict(timer), default: {} } }),
    initial: () => ({ timers: { [DEFAULT_TIMER_ID]: { ...IDLE_TIMER } } }),
  },
};

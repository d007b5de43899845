// The session transforms of the shared library: the page applies them to its
// session document through the WebAssembly module, with the same code and
// the same error texts as the core.
import { callBinding, commonModule, type CommonModule, type Result } from "./module";

export type SessionTransformName =
  | "startTimer"
  | "stopTimer"
  | "resetTimer"
  | "setTimerTime"
  | "setTimerRuntime"
  | "deleteTimerRuntime"
  | "stopAndResetAllTimers"
  | "setCueStandbyState"
  | "deleteCueStandbyStates"
  | "pruneCueReferences"
  | "setSelectedCuesEdit"
  | "setSelectedCuesPerformance"
  | "toggleSelectCueEdit"
  | "toggleSelectCuePerformance"
  | "deselectCuesEdit"
  | "deselectCuesPerformance"
  | "deselectAllCuesExceptEdit"
  | "deselectAllCuesExceptPerformance"
  | "clearAllCueSelections"
  | "ensureActiveSessionSelections";

export type CueStandbyState = "ready" | "standby" | "complete";

export interface TimerRuntime {
  running: boolean;
  startTime: number | null; // milliseconds since the Unix epoch
  stashedTime: number | null; // milliseconds
}

// The session document as the transforms read and write it; every key may
// be missing, and older documents may hold single-user selections.
export interface SessionDocument {
  selectedCuesEditByUsername?: Record<string, unknown>;
  selectedCuesPerformanceByUsername?: Record<string, unknown>;
  cueStandbyStates?: Record<string, unknown>;
  root?: { timers?: Record<string, unknown> };
  selectedCuesEdit?: unknown;
  selectedCuesPerformance?: unknown;
}

// The module's own answer, {"ok": document} or {"error": text}, as JSON text.
export function applySessionStateTransformAnswer(
  name: string,
  state: unknown,
  args: readonly unknown[],
  module: CommonModule = commonModule(),
): string {
  return module.apply_session_state_transform(JSON.stringify(name), JSON.stringify(state), JSON.stringify(args));
}

// The new session document, or the transform's error text.
export function applySessionStateTransform<State = SessionDocument>(
  name: SessionTransformName | string,
  state: State,
  args: readonly unknown[],
  module: CommonModule = commonModule(),
): Result<State> {
  return callBinding<State>(applySessionStateTransformAnswer(name, state, args, module));
}

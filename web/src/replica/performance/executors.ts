// What calling a cue does with each of its extensions: timer commands,
// stored times, clock stamps and outgoing OSC messages. Each extension kind
// has one executor; the result is never shown, and one failing extension
// never stops the others.
import { isObject } from "../json";
import type { CueExtension, NetworkDestination, TimerDefinition, TimerRuntime } from "../types";
import { extensionKind } from "../actions/cue_extensions";
import { resolveOscDestination } from "./osc_destination";
import { timerDisplayTime, timerIdOf } from "./timers";

export interface ExecutorResult {
  result: "Success" | "Error";
  message?: string;
}

export interface OscSend {
  oscString: string;
  ip: string;
  port: number;
}

export interface ExecutorEnv {
  now(): number;
  startTimer(timerId: string, now: number): void;
  stopTimer(timerId: string, now: number): void;
  resetTimer(timerId: string, now: number): void;
  // The timer's stored run state; nothing when it has none.
  timerRuntime(timerId: string): Partial<TimerRuntime> | undefined;
  timerDefinition(timerId: string): TimerDefinition | undefined;
  networkDestinations(): readonly NetworkDestination[];
  // Replaces the index-th extension of the extension's kind (appends it when the cue has fewer).
  storeExtension(cueId: string, extension: CueExtension, index: number): void;
  // Sends without waiting for the answer.
  sendOsc(message: OscSend): void;
}

export type Executor = (cueId: string, extension: CueExtension, index: number, env: ExecutorEnv) => ExecutorResult;

const SUCCESS: ExecutorResult = { result: "Success" };
const error = (message: string): ExecutorResult => ({ result: "Error", message });

// Stores the timer's shown value in the extension's "displayTime".
function storeShownTime(cueId: string, extension: CueExtension, index: number, env: ExecutorEnv, now: number): ExecutorResult {
  const timerId = timerIdOf(extension.timer);
  const runtime = env.timerRuntime(timerId);
  if (!isObject(runtime) || typeof runtime.startTime !== "number") return error(`Timer ${timerId} has not run`);
  const displayTime = timerDisplayTime(env.timerDefinition(timerId), runtime, now);
  env.storeExtension(cueId, { timer: { ...(extension.timer as object), displayTime } } as CueExtension, index);
  return SUCCESS;
}

const timerCommands: Record<string, Executor> = {
  start: (_cue, extension, _index, env) => {
    env.startTimer(timerIdOf(extension.timer), env.now());
    return SUCCESS;
  },
  pause: (cueId, extension, index, env) => {
    const now = env.now();
    env.stopTimer(timerIdOf(extension.timer), now);
    return storeShownTime(cueId, extension, index, env, now);
  },
  reset: (_cue, extension, _index, env) => {
    const now = env.now();
    const timerId = timerIdOf(extension.timer);
    env.stopTimer(timerId, now);
    env.resetTimer(timerId, now);
    return SUCCESS;
  },
  record: (cueId, extension, index, env) => storeShownTime(cueId, extension, index, env, env.now()),
};

const nothing: Executor = () => SUCCESS;

const executors: Record<string, Executor> = {
  timer: (cueId, extension, index, env) => {
    const command = isObject(extension.timer) ? extension.timer.command : undefined;
    const run = typeof command === "string" && Object.hasOwn(timerCommands, command) ? timerCommands[command]! : nothing;
    return run(cueId, extension, index, env);
  },
  clock: (cueId, _extension, index, env) => {
    env.storeExtension(cueId, { clock: { displayTime: env.now() } }, index);
    return SUCCESS;
  },
  osc: (_cue, extension, _index, env) => {
    const check = resolveOscDestination(env.networkDestinations(), extension.osc);
    if (check.error !== undefined) return error(`Can't send OSC message: ${check.error}`);
    const osc = extension.osc as { sendString?: unknown };
    env.sendOsc({
      oscString: typeof osc.sendString === "string" ? osc.sendString : "",
      ip: check.destination.ipAddress as string,
      port: Number(check.destination.port),
    });
    return { result: "Success", message: "Sent OSC command" };
  },
};

export function extensionExecutorFor(extension: unknown): Executor {
  const kind = extensionKind(extension);
  return kind !== undefined && Object.hasOwn(executors, kind) ? executors[kind]! : nothing;
}

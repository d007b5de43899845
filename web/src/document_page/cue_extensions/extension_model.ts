// What the extension controls read of a cue and the show: each extension
// with its index within its kind, the timer an extension shows, the texts
// of recorded times and clock stamps, and the cues a change applies to.
import { DEFAULT_TIMER_ID } from "../../replica/constants";
import { isObject } from "../../replica/json";
import type { Cue, CueExtension, ExtensionKind, NetworkDestination, TimerDefinition } from "../../replica/types";
import { extensionKindOf } from "../../replica/warnings/warning_rules";

export interface IndexedExtension {
  kind: ExtensionKind;
  // The index among the cue's extensions of the same kind.
  index: number;
  body: Record<string, unknown>;
}

export function indexedExtensions(cue: Pick<Cue, "cueExtensions">): IndexedExtension[] {
  const counts: Partial<Record<ExtensionKind, number>> = {};
  const list = Array.isArray(cue.cueExtensions) ? cue.cueExtensions : [];
  return list.flatMap((extension: CueExtension) => {
    const kind = extensionKindOf(extension);
    if (!kind) return [];
    const index = counts[kind] ?? 0;
    counts[kind] = index + 1;
    const body = extension[kind];
    return [{ kind, index, body: isObject(body) ? body : {} }];
  });
}

export const countOfKind = (cue: Pick<Cue, "cueExtensions">, kind: ExtensionKind) => indexedExtensions(cue).filter((e) => e.kind === kind).length;

// The timer a timer extension names, or the first definition when that one is gone.
export function shownTimer(body: Record<string, unknown>, timers: readonly TimerDefinition[]): { id: string; definition: TimerDefinition | undefined } {
  const id = typeof body.timerId === "string" ? body.timerId : DEFAULT_TIMER_ID;
  const definition = timers.find((timer) => timer.id === id) ?? timers[0];
  return { id: definition?.id ?? id, definition };
}

export const timerName = (definition: TimerDefinition | undefined) => (typeof definition?.name === "string" && definition.name ? definition.name : "timer");

// A destination's label: its trimmed name, or "Destination " and its id when that is empty.
export function destinationLabel(destination: NetworkDestination): string {
  const name = typeof destination.name === "string" ? destination.name.trim() : "";
  return name || `Destination ${destination.id}`;
}

const two = (value: number) => String(value).padStart(2, "0");

// A recorded duration is written as a timer's value is.
export { formatTimerValue as formatRecordedTime } from "../../replica/performance/timers";

// The local time of day of a time stamp, on a 24-hour clock (HH:MM:SS).
export function formatTimeOfDay(timestamp: number): string {
  const date = new Date(timestamp);
  return `${two(date.getHours())}:${two(date.getMinutes())}:${two(date.getSeconds())}`;
}

// The cues an add or a timer choice acts on: the whole selection when it holds the cue, else the cue.
export const extensionTargets = (cueId: string, selected: readonly string[]): string[] => (selected.includes(cueId) ? [...selected] : [cueId]);

// The cue's first flag extension, when it has one.
export function firstFlagOf(cue: Pick<Cue, "cueExtensions">): { flagged: boolean; note: string | null } | undefined {
  const flag = indexedExtensions(cue).find((extension) => extension.kind === "flag");
  if (!flag) return undefined;
  return { flagged: flag.body.flagged === true, note: typeof flag.body.note === "string" ? flag.body.note : null };
}

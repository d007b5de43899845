// A cue's extensions: the flag, timer, OSC and clock records it carries.
import { DEFAULT_TIMER_ID } from "../constants";
import { isObject } from "../json";
import type { Cue, CueExtension, ExtensionKind, ShowState } from "../types";
import { findCue } from "./env";

export const EXTENSION_KINDS: readonly ExtensionKind[] = ["flag", "timer", "osc", "clock"];

export function isExtensionKind(value: unknown): value is ExtensionKind {
  return (EXTENSION_KINDS as readonly unknown[]).includes(value);
}

// An extension's kind: the first of the known kinds it has as a member.
export function extensionKind(extension: unknown): ExtensionKind | undefined {
  if (!isObject(extension)) return undefined;
  return EXTENSION_KINDS.find((kind) => extension[kind] !== undefined);
}

export function defaultExtension(kind: ExtensionKind, reference?: unknown): CueExtension {
  switch (kind) {
    case "flag":
      return { flag: { flagged: false, note: null } };
    case "timer":
      return {
        timer: { command: "start", displayTime: null, timerId: typeof reference === "string" ? reference : DEFAULT_TIMER_ID },
      };
    case "osc":
      return { osc: { sendString: "/osc/command arg1", networkDestinationId: typeof reference === "string" ? reference : null } };
    case "clock":
      return { clock: { displayTime: null } };
  }
}

function extensionsOf(cue: Cue): CueExtension[] {
  if (!Array.isArray(cue.cueExtensions)) cue.cueExtensions = [];
  return cue.cueExtensions;
}

// Positions in the cue's list of its extensions of one kind.
function positionsOfKind(cue: Cue, kind: ExtensionKind): number[] {
  const positions: number[] = [];
  extensionsOf(cue).forEach((extension, position) => {
    if (extensionKind(extension) === kind) positions.push(position);
  });
  return positions;
}

const timerIdOf = (extension: CueExtension | undefined) =>
  isObject(extension?.timer) ? (extension.timer as { timerId?: unknown }).timerId : undefined;

export function firstDestinationId(draft: ShowState): string | null {
  return draft.settings.networkDestinations[0]?.id ?? null;
}

export function setCueExtensionData(draft: ShowState, cueId: string, extension: CueExtension, index = 0): void {
  const cue = findCue(draft, cueId);
  const kind = extensionKind(extension);
  if (!cue || !kind) return;
  const position = positionsOfKind(cue, kind)[index];
  if (position === undefined) extensionsOf(cue).push(extension);
  else extensionsOf(cue)[position] = extension;
}

export function setCueTimerId(draft: ShowState, cueIds: readonly string[], timerId: string, index = 0): void {
  for (const id of cueIds) {
    const cue = findCue(draft, id);
    if (!cue) continue;
    const positions = positionsOfKind(cue, "timer");
    const position = positions[index];
    if (position === undefined) continue;
    const extensions = extensionsOf(cue);
    const usedElsewhere = positions.some((p) => p !== position && timerIdOf(extensions[p]) === timerId);
    if (!usedElsewhere) (extensions[position]!.timer as { timerId: string }).timerId = timerId;
  }
}

export function setCueOscNetworkDestinationId(draft: ShowState, cueId: string, destinationId: string | null): void {
  const cue = findCue(draft, cueId);
  if (!cue) return;
  for (const position of positionsOfKind(cue, "osc")) {
    (extensionsOf(cue)[position]!.osc as { networkDestinationId: unknown }).networkDestinationId = destinationId;
  }
}

export function addCueExtensionData(draft: ShowState, cueIds: readonly string[], kind: ExtensionKind): void {
  for (const id of cueIds) {
    const cue = findCue(draft, id);
    if (!cue) continue;
    const existing = positionsOfKind(cue, kind);
    if (kind === "timer") {
      const used = new Set(existing.map((p) => timerIdOf(extensionsOf(cue)[p])));
      const free = draft.settings.timers.find((timer) => !used.has(timer.id));
      if (free) extensionsOf(cue).push(defaultExtension("timer", free.id));
    } else if (kind === "osc") {
      extensionsOf(cue).push(defaultExtension("osc", firstDestinationId(draft)));
    } else if (existing.length === 0) {
      extensionsOf(cue).push(defaultExtension(kind));
    }
  }
}

export function removeCueExtensionData(draft: ShowState, cueId: string, kind: ExtensionKind, index?: number): void {
  const cue = findCue(draft, cueId);
  if (!cue) return;
  const positions = positionsOfKind(cue, kind);
  const position = positions[index ?? positions.length - 1];
  if (position !== undefined) extensionsOf(cue).splice(position, 1);
}

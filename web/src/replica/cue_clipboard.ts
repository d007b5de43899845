// Cues on the clipboard: copied as a JSON array whose references are names
// (categories by full name, timers by name, destinations by address), so
// they paste into another show; pasted back with those names matched again.
// A QLab cue list (tab-separated text) pastes as new cues too.
import { sortCuesByPosition } from "./cue_order";
import { isObject } from "./json";
import type { Cue, CueExtension, ShowState } from "./types";

export function cuesToClipboard(cues: readonly Cue[], show: ShowState): string {
  const categories = new Map(show.cueCategories.map((category) => [category.id, category.fullName]));
  const timers = new Map(show.settings.timers.map((timer) => [timer.id, timer.name]));
  const destinations = new Map(show.settings.networkDestinations.map((d) => [d.id, { ipAddress: d.ipAddress, port: d.port }]));
  const copied = cues.map((cue) => ({
    ...cue,
    cueCategory: categories.get(cue.cueCategory) ?? cue.cueCategory,
    cueExtensions: (Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []).map((extension) => {
      if (isObject(extension.timer)) {
        const id = extension.timer.timerId as string;
        return { timer: { ...extension.timer, timerId: timers.get(id) ?? id } };
      }
      if (isObject(extension.osc)) {
        const id = extension.osc.networkDestinationId as string | null;
        return { osc: { ...extension.osc, networkDestinationId: (id !== null && destinations.get(id)) || id } };
      }
      return extension;
    }),
  }));
  return JSON.stringify(copied);
}

export interface PastedCues {
  cues: Cue[];
  // Some cue's category matched no category of the show.
  unmatchedCategory: boolean;
  missingTimerNames: string[];
}

function extensionList(value: unknown): CueExtension[] {
  if (Array.isArray(value)) return value.filter(isObject) as CueExtension[];
  // An object of lists (by kind) is flattened.
  if (isObject(value)) return Object.values(value).flatMap((list) => (Array.isArray(list) ? list.filter(isObject) : [])) as CueExtension[];
  return [];
}

// Reads a pasted JSON array of cues; anything else gives nothing.
export function cuesFromClipboard(text: string, show: ShowState): PastedCues | undefined {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch {
    return undefined;
  }
  if (!Array.isArray(value)) return undefined;
  const categoryByName = new Map(show.cueCategories.map((category) => [category.fullName, category.id]));
  const categoryIds = new Set(show.cueCategories.map((category) => category.id));
  const timerByName = new Map(show.settings.timers.map((timer) => [timer.name, timer.id]));
  const timerIds = new Set(show.settings.timers.map((timer) => timer.id));
  const destinationIds = new Set(show.settings.networkDestinations.map((destination) => destination.id));
  const destinationOf = (reference: unknown): string | null => {
    if (isObject(reference)) {
      const found = show.settings.networkDestinations.find((d) => d.ipAddress === reference.ipAddress && d.port === reference.port);
      return found?.id ?? null;
    }
    return typeof reference === "string" && destinationIds.has(reference) ? reference : null;
  };
  const missingTimerNames: string[] = [];
  let unmatchedCategory = false;
  const cues = value.filter(isObject).map((raw) => {
    const cue = { ...raw } as Cue;
    const category = String(raw.cueCategory ?? "");
    const matched = categoryByName.get(category) ?? (categoryIds.has(category) ? category : undefined);
    if (matched === undefined) unmatchedCategory = true;
    cue.cueCategory = matched ?? category;
    cue.cueExtensions = extensionList(raw.cueExtensions).flatMap((extension) => {
      if (isObject(extension.timer)) {
        const reference = String(extension.timer.timerId ?? "");
        const timerId = timerByName.get(reference) ?? (timerIds.has(reference) ? reference : undefined);
        if (timerId === undefined) {
          if (!missingTimerNames.includes(reference)) missingTimerNames.push(reference);
          return [];
        }
        return [{ timer: { ...extension.timer, timerId } } as CueExtension];
      }
      if (isObject(extension.osc)) {
        return [{ osc: { ...extension.osc, networkDestinationId: destinationOf(extension.osc.networkDestinationId) } } as CueExtension];
      }
      return [extension];
    });
    return cue;
  });
  sortCuesByPosition(cues);
  return { cues, unmatchedCategory, missingTimerNames };
}

const QLAB_TIME = /\d{2}:\d{2}\.\d{3}$/;
const QLAB_CONTINUE = new Set(["", "auto-continue", "auto-follow"]);

export interface QlabCue {
  cueNumber: string;
  cueDescription: string;
  cueNotes: string;
}

// The lines of a QLab cue list that read as cues: nine tab-separated fields,
// three times (fields 4 to 6) and a continue mode (field 7).
export function qlabCuesFromText(text: string): QlabCue[] {
  return text.split(/\r?\n/).flatMap((line) => {
    const fields = line.split("\t");
    if (fields.length !== 9) return [];
    if (![3, 4, 5].every((index) => QLAB_TIME.test(fields[index]!))) return [];
    if (!QLAB_CONTINUE.has(fields[6]!)) return [];
    return [{ cueNumber: fields[0]!, cueDescription: `${fields[1]}: ${fields[8]}`, cueNotes: fields[2]! }];
  });
}

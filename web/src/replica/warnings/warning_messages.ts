// The detail text of each warning, as the warnings list's tooltips and the
// pop-up above a cue show it. What the texts need of the whole show (numbers,
// script order, link groups, overlaps) is worked out once per cue list and
// reused for every warning of that list.
import { isObject } from "../json";
import type { WarningType } from "./warning_kinds";
import { WARNING_TITLES } from "./warning_kinds";
import {
  cueNumberText,
  cuesByNumber,
  linkGroups,
  linkedTimerConflicts,
  nextInNumbering,
  numberKey,
  obscuringCues,
  type TimerCommandUse,
  type WarningCue,
} from "./warning_rules";

export interface WarningCategory {
  id: string;
  shortHand?: unknown;
}

export interface WarningTimer {
  id: string;
  name?: unknown;
}

export interface WarningTextInput {
  cues: readonly WarningCue[];
  categories: readonly WarningCategory[];
  independantNumbersForCueCategories: boolean;
  timers: readonly WarningTimer[];
  cueScale?: number;
  pageWidths?: readonly (number | undefined)[];
}

// "LX12": the category's short hand (empty when unknown) and the number.
export function cueWarningLabel(cue: WarningCue, categories: readonly WarningCategory[]): string {
  const category = categories.find((candidate) => candidate.id === cue.cueCategory);
  const shortHand = typeof category?.shortHand === "string" ? category.shortHand : "";
  return `${shortHand}${cueNumberText(cue)}`;
}

const pageOf = (cue: WarningCue): string => {
  const page = isObject(cue.cuePosition) ? cue.cuePosition.page : undefined;
  return typeof page === "number" ? String(page) : "?";
};

function textContext(input: WarningTextInput) {
  const independent = input.independantNumbersForCueCategories;
  const byNumber = cuesByNumber(input.cues, independent);
  const next = nextInNumbering(input.cues, independent);
  const groups = linkGroups(input.cues);
  const conflicts = linkedTimerConflicts(input.cues);
  const indexOf = new Map(input.cues.map((cue, index) => [cue.id, index]));
  let covering: Map<WarningCue, WarningCue[]> | undefined;
  const label = (cue: WarningCue) => cueWarningLabel(cue, input.categories);
  const onPage = (cue: WarningCue) => `${label(cue)} on Page ${pageOf(cue)}`;
  const timerName = (id: string) => {
    const name = input.timers.find((timer) => timer.id === id)?.name;
    return typeof name === "string" ? name : `timer ${id}`;
  };
  const commandsText = ([id, uses]: [string, TimerCommandUse[]]) =>
    `(${uses.map((use) => use.command).join(", ")}) on ${timerName(id)} timer`;

  return (cue: WarningCue, kind: WarningType): string => {
    switch (kind) {
      case "duplicateCueNumber": {
        const others = (byNumber.get(numberKey(cue, independent)) ?? []).filter((other) => other !== cue);
        return others.length > 0 ? `Duplicate cue number with ${others.map(onPage).join(", ")}` : WARNING_TITLES[kind];
      }
      case "cueNumberOutOfOrder": {
        const index = indexOf.get(cue.id);
        const after = index === undefined || next[index]! < 0 ? undefined : input.cues[next[index]!];
        return after ? `Cue number ${cueNumberText(cue)} appears out of sequence before cue number ${cueNumberText(after)}` : WARNING_TITLES[kind];
      }
      case "unassignedOscDestination":
        return WARNING_TITLES[kind];
      case "incompatibleLinkedCueExtensions": {
        const index = indexOf.get(cue.id);
        const timers = index === undefined ? undefined : conflicts.get(groups.root(index));
        return timers && timers.size > 0
          ? `Linked cues have incompatible timer commands: ${[...timers].map(commandsText).join("; ")}`
          : WARNING_TITLES[kind];
      }
      case "obscuredCue": {
        covering ??= obscuringCues(input.cues, input.cueScale ?? 1, input.pageWidths);
        const by = covering.get(cue) ?? [];
        return by.length > 0 ? `Obscured by ${by.map(onPage).join(", ")} in performance mode` : WARNING_TITLES[kind];
      }
    }
  };
}

export type WarningTexts = (cue: WarningCue, kind: WarningType) => string;

const contexts = new WeakMap<readonly WarningCue[], { key: string; input: WarningTextInput; texts: WarningTexts }>();

// The detail texts for one state of the show (kept while the cue list and the other inputs stay the same).
export function warningTexts(input: WarningTextInput): WarningTexts {
  const key = JSON.stringify([input.independantNumbersForCueCategories, input.cueScale, input.pageWidths]);
  const cached = contexts.get(input.cues);
  if (cached && cached.key === key && cached.input.categories === input.categories && cached.input.timers === input.timers) return cached.texts;
  const texts = textContext(input);
  contexts.set(input.cues, { key, input, texts });
  return texts;
}

// The detail text of one warning; a cue that is gone gives the kind's title.
export function warningMessage(warning: { cueId: string; warningType: WarningType }, input: WarningTextInput): string {
  const cue = input.cues.find((candidate) => candidate.id === warning.cueId);
  return cue ? warningTexts(input)(cue, warning.warningType) : WARNING_TITLES[warning.warningType];
}

// Cue warnings: ignoring a warning type on one cue, or disabling it for the show.
import type { WarningType } from "../../common/file_struct";
import type { ShowState } from "../types";
import { findCue } from "./env";

export function ignoreWarning(draft: ShowState, cueId: string, type: WarningType): void {
  const cue = findCue(draft, cueId);
  if (!cue) return;
  const ignored = Array.isArray(cue.ignoredWarningTypes) ? cue.ignoredWarningTypes : [];
  cue.ignoredWarningTypes = ignored.includes(type) ? ignored : [...ignored, type];
}

export function unignoreWarning(draft: ShowState, cueId: string, type: WarningType): void {
  const cue = findCue(draft, cueId);
  if (cue && Array.isArray(cue.ignoredWarningTypes)) {
    cue.ignoredWarningTypes = cue.ignoredWarningTypes.filter((existing) => existing !== type);
  }
}

export function setWarningTypeDisabled(draft: ShowState, type: WarningType, disabled: boolean): void {
  const current = Array.isArray(draft.settings.disabledWarningTypes) ? draft.settings.disabledWarningTypes : [];
  const without = current.filter((existing) => existing !== type);
  draft.settings.disabledWarningTypes = disabled ? (current.includes(type) ? current : [...current, type]) : without;
}

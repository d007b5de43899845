// The five kinds of cue warning, in the order the settings list them, with
// the short title the page shows for each.
import type { WarningType } from "../../common/file_struct";
import { isObject } from "../json";

export type { WarningType };

export const WARNING_TYPES: readonly WarningType[] = [
  "duplicateCueNumber",
  "unassignedOscDestination",
  "cueNumberOutOfOrder",
  "incompatibleLinkedCueExtensions",
  "obscuredCue",
];

export const WARNING_TITLES: Record<WarningType, string> = {
  duplicateCueNumber: "Duplicate Cue Number",
  unassignedOscDestination: "OSC Destination Unassigned",
  cueNumberOutOfOrder: "Cue Number Out of Order",
  incompatibleLinkedCueExtensions: "Incompatible Linked Cue Extensions",
  obscuredCue: "Cue Obscured",
};

export function isWarningType(value: unknown): value is WarningType {
  return (WARNING_TYPES as readonly unknown[]).includes(value);
}

// The kinds the show has not disabled, in declared order.
export function enabledWarningTypes(settings: unknown): WarningType[] {
  const disabled = isObject(settings) && Array.isArray(settings.disabledWarningTypes) ? settings.disabledWarningTypes : [];
  return WARNING_TYPES.filter((kind) => !disabled.includes(kind));
}

export interface CueWarning {
  cueId: string;
  warningType: WarningType;
  ignored: boolean;
}

// Keyed by the cue id, a hyphen and the kind, in the order they were found.
export type WarningsById = Record<string, CueWarning>;

export const warningKey = (cueId: string, kind: WarningType) => `${cueId}-${kind}`;

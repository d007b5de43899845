// Timer definitions and network destinations: lists of records in the show
// settings that cues and widgets refer to by id.
import { DEFAULT_TIMER_ID } from "../constants";
import { newUniqueId } from "../ids";
import { isObject } from "../json";
import type { NetworkDestination, ShowState, TimerDefinition, WidgetLayout } from "../types";
import { moveEntry, type ActionEnv } from "./env";

// Copies every given member except "id" and undefined ones.
function updateRecord<T extends { id: string }>(records: T[], id: string, changes: Partial<T>): void {
  const record = records.find((item) => item.id === id);
  if (!record) return;
  for (const [key, value] of Object.entries(changes)) {
    if (key !== "id" && value !== undefined) (record as Record<string, unknown>)[key] = value;
  }
}

export function addTimerDefinition(draft: ShowState, env: ActionEnv, partial: Partial<TimerDefinition> = {}): string {
  const id = newUniqueId(draft.settings.timers, env.newId);
  draft.settings.timers.push({
    ...partial,
    id,
    name: partial.name ?? `Timer ${id}`,
    color: partial.color ?? "#7033FF",
    direction: partial.direction ?? "countUp",
    startingAt: partial.startingAt ?? 0,
    allowNegative: partial.allowNegative ?? false,
  });
  return id;
}

export const updateTimerDefinition = (draft: ShowState, id: string, changes: Partial<TimerDefinition>) =>
  updateRecord(draft.settings.timers, id, changes);

function isStopwatchOf(widgetType: unknown, timerId: string): boolean {
  return isObject(widgetType) && isObject(widgetType.stopwatch) && widgetType.stopwatch.timerId === timerId;
}

// Removes a timer (never the default one) and everything that shows or runs it in the show.
export function deleteTimerDefinition(draft: ShowState, id: string): boolean {
  if (id === DEFAULT_TIMER_ID || !draft.settings.timers.some((timer) => timer.id === id)) return false;
  draft.settings.timers = draft.settings.timers.filter((timer) => timer.id !== id);
  for (const cue of draft.cues) {
    if (!Array.isArray(cue.cueExtensions)) continue;
    cue.cueExtensions = cue.cueExtensions.filter((extension) => !(isObject(extension.timer) && extension.timer.timerId === id));
  }
  for (const entry of Object.values(draft.userSettingsByUsername)) {
    if (!isObject(entry)) continue;
    for (const layout of [entry.performanceLayout, entry.widgetsWindowLayout] as unknown[]) {
      if (!isObject(layout) || !Array.isArray(layout.widgets)) continue;
      (layout as WidgetLayout).widgets = (layout as WidgetLayout).widgets.filter(
        (widget) => !isStopwatchOf(isObject(widget) ? widget.widgetType : undefined, id),
      );
    }
  }
  return true;
}

export const moveTimerDefinitionPosition = (draft: ShowState, from: number, to: number) =>
  moveEntry(draft.settings.timers, from, to);

export function addNetworkDestination(
  draft: ShowState,
  env: ActionEnv,
  partial: Partial<NetworkDestination> = {},
): string {
  const id = newUniqueId(draft.settings.networkDestinations, env.newId);
  draft.settings.networkDestinations.push({
    ...partial,
    id,
    name: partial.name ?? `Destination ${id}`,
    ipAddress: partial.ipAddress ?? null,
    port: partial.port ?? null,
  });
  return id;
}

export const updateNetworkDestination = (draft: ShowState, id: string, changes: Partial<NetworkDestination>) =>
  updateRecord(draft.settings.networkDestinations, id, changes);

export function deleteNetworkDestination(draft: ShowState, id: string): void {
  draft.settings.networkDestinations = draft.settings.networkDestinations.filter((item) => item.id !== id);
  for (const cue of draft.cues) {
    for (const extension of Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []) {
      if (isObject(extension.osc) && extension.osc.networkDestinationId === id) extension.osc.networkDestinationId = null;
    }
  }
}

export const moveNetworkDestinationPosition = (draft: ShowState, from: number, to: number) =>
  moveEntry(draft.settings.networkDestinations, from, to);

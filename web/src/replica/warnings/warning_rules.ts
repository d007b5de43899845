// The rules that find cue warnings in a show, each one pass over the cues
// (sorting aside): duplicate numbers by one map of numbers, the order by the
// shared cue order, linked groups by union-find, and overlapping markers by
// a sweep over each page's cues sorted by height that stops once they are
// too far apart to touch.
import { DEFAULT_TIMER_ID } from "../constants";
import { cueOrder } from "../cue_order";
import { linkedCueId } from "../destinations";
import { isFiniteNumber, isObject } from "../json";
import { compareParsedCueNumbers, parseCueNumber, type ParsedCueNumber } from "./cue_number_order";
import { WARNING_TYPES, warningKey, type CueWarning, type WarningType, type WarningsById } from "./warning_kinds";

export interface WarningCue {
  id: string;
  cueNumber?: unknown;
  cueCategory?: unknown;
  cueDestination?: unknown;
  cuePosition?: unknown;
  cueExtensions?: unknown;
  ignoredWarningTypes?: unknown;
}

// Marker boxes as performance mode draws them, in points at cue scale 1,
// and how far two must overlap to count as covering each other.
export const MARKER_WIDTH = 120;
export const MARKER_HEIGHT = 40;
const OVERLAP_X = MARKER_WIDTH - 16;
const OVERLAP_Y = MARKER_HEIGHT - 8;

export const cueNumberText = (cue: WarningCue): string =>
  typeof cue.cueNumber === "string" ? cue.cueNumber : cue.cueNumber === undefined || cue.cueNumber === null ? "" : String(cue.cueNumber);

const categoryOf = (cue: WarningCue): string => (typeof cue.cueCategory === "string" ? cue.cueCategory : "");

// An extension's kind: the first of the known kinds it carries.
export function extensionKindOf(extension: unknown): "flag" | "timer" | "osc" | "clock" | undefined {
  if (!isObject(extension)) return undefined;
  for (const kind of ["flag", "timer", "osc", "clock"] as const) if (extension[kind] !== undefined) return kind;
  return undefined;
}

const extensionsOf = (cue: WarningCue): unknown[] => (Array.isArray(cue.cueExtensions) ? cue.cueExtensions : []);

// ---- duplicate numbers ----

// Cues share a number when these keys are equal.
export const numberKey = (cue: WarningCue, independent: boolean) =>
  independent ? `${categoryOf(cue)}\u0000${cueNumberText(cue)}` : cueNumberText(cue);

export function cuesByNumber(cues: readonly WarningCue[], independent: boolean): Map<string, WarningCue[]> {
  const groups = new Map<string, WarningCue[]>();
  for (const cue of cues) {
    const key = numberKey(cue, independent);
    const group = groups.get(key);
    if (group) group.push(cue);
    else groups.set(key, [cue]);
  }
  return groups;
}

// Counted per numbering lane and number text, without a joined key made for
// every cue on every check.
export function findDuplicateCueNumbers(cues: readonly WarningCue[], independent: boolean): WarningCue[] {
  const lanes = new Map<string, Map<string, number>>();
  const laneOf = (cue: WarningCue) => {
    const key = independent ? categoryOf(cue) : "";
    let lane = lanes.get(key);
    if (!lane) lanes.set(key, (lane = new Map()));
    return lane;
  };
  const texts = cues.map(cueNumberText);
  cues.forEach((cue, index) => {
    const lane = laneOf(cue);
    lane.set(texts[index]!, (lane.get(texts[index]!) ?? 0) + 1);
  });
  return cues.filter((cue, index) => laneOf(cue).get(texts[index]!)! > 1);
}

// ---- numbers out of order ----

// For each cue (by list index) the list index of the cue after it in script
// order (in its category when categories number independently), or −1.
export function nextInNumbering(cues: readonly WarningCue[], independent: boolean): Int32Array {
  const next = new Int32Array(cues.length).fill(-1);
  const last = new Map<string, number>();
  for (const index of cueOrder(cues)) {
    const lane = independent ? categoryOf(cues[index]!) : "";
    const previous = last.get(lane);
    if (previous !== undefined) next[previous] = index;
    last.set(lane, index);
  }
  return next;
}

export function findOutOfOrderCues(cues: readonly WarningCue[], independent: boolean): WarningCue[] {
  if (cues.length < 2) return [];
  const parsed: (ParsedCueNumber | undefined)[] = new Array(cues.length);
  const parse = (index: number) => (parsed[index] ??= parseCueNumber(cueNumberText(cues[index]!)));
  const next = nextInNumbering(cues, independent);
  return cues.filter((_, index) => next[index]! >= 0 && compareParsedCueNumbers(parse(index), parse(next[index]!)) > 0);
}

// ---- unassigned OSC destinations ----

export function findUnassignedOscDestinations(cues: readonly WarningCue[]): WarningCue[] {
  return cues.filter((cue) =>
    extensionsOf(cue).some((extension) => {
      if (extensionKindOf(extension) !== "osc") return false;
      const osc = (extension as { osc: unknown }).osc;
      const destination = isObject(osc) ? osc.networkDestinationId : undefined;
      return destination === null || destination === undefined;
    }),
  );
}

// ---- incompatible linked cues ----

// Each cue's linked group as a representative index (union-find over the links in either direction).
export function linkGroups(cues: readonly WarningCue[]): { root: (index: number) => number; sizes: Int32Array } {
  const parent = cues.map((_, index) => index);
  const root = (index: number): number => {
    while (parent[index] !== index) {
      parent[index] = parent[parent[index]!]!;
      index = parent[index]!;
    }
    return index;
  };
  // Only cues that name another cue, and the cues they name, join groups:
  // the ids of the others are not looked up.
  const links: [number, string][] = [];
  const targets = new Set<string>();
  cues.forEach((cue, index) => {
    const target = linkedCueId(cue.cueDestination);
    if (target === undefined) return;
    links.push([index, target]);
    targets.add(target);
  });
  const indexById = new Map<string, number>();
  if (targets.size > 0) cues.forEach((cue, index) => targets.has(cue.id) && indexById.set(cue.id, index));
  for (const [index, target] of links) {
    const other = indexById.get(target);
    if (other === undefined) continue;
    const [a, b] = [root(index), root(other)];
    if (a !== b) parent[Math.max(a, b)] = Math.min(a, b);
  }
  // By the group's representative index.
  const sizes = new Int32Array(cues.length);
  for (let index = 0; index < cues.length; index++) sizes[root(index)]! += 1;
  return { root, sizes };
}

export interface TimerCommandUse {
  cue: WarningCue;
  command: string;
}

// A timer extension's timer: its "timerId", or the built-in timer.
export const timerIdOf = (timer: unknown): string =>
  isObject(timer) && typeof timer.timerId === "string" ? timer.timerId : DEFAULT_TIMER_ID;

export function timerCommandsConflict(uses: readonly TimerCommandUse[]): boolean {
  let start = 0;
  let pause = 0;
  let reset = 0;
  for (const { command } of uses) {
    if (command === "start") start++;
    else if (command === "pause") pause++;
    else if (command === "reset") reset++;
  }
  return start >= 2 || pause >= 2 || reset >= 2 || (start >= 1 && pause >= 1);
}

// For every linked group of two or more cues: its timers' commands, and which of those timers conflict.
export function linkedTimerConflicts(cues: readonly WarningCue[]): Map<number, Map<string, TimerCommandUse[]>> {
  const { root, sizes } = linkGroups(cues);
  const byGroup = new Map<number, Map<string, TimerCommandUse[]>>();
  cues.forEach((cue, index) => {
    const group = root(index);
    if (sizes[group]! < 2) return;
    for (const extension of extensionsOf(cue)) {
      if (extensionKindOf(extension) !== "timer") continue;
      const timer = (extension as { timer: unknown }).timer;
      const command = isObject(timer) && typeof timer.command === "string" ? timer.command : "";
      let timers = byGroup.get(group);
      if (!timers) byGroup.set(group, (timers = new Map()));
      const id = timerIdOf(timer);
      const uses = timers.get(id);
      if (uses) uses.push({ cue, command });
      else timers.set(id, [{ cue, command }]);
    }
  });
  for (const timers of byGroup.values()) {
    for (const [id, uses] of timers) if (!timerCommandsConflict(uses)) timers.delete(id);
  }
  return byGroup;
}

export function findIncompatibleLinkedCues(cues: readonly WarningCue[]): WarningCue[] {
  const flagged = new Set<WarningCue>();
  for (const timers of linkedTimerConflicts(cues).values()) {
    for (const uses of timers.values()) for (const use of uses) flagged.add(use.cue);
  }
  return cues.filter((cue) => flagged.has(cue));
}

// ---- obscured cues ----

interface Marker {
  cue: WarningCue;
  // The cue's place in the cue list.
  number: number;
  x: number;
  y: number;
}

export const markerScale = (cueScale: number) => (isFiniteNumber(cueScale) && cueScale > 0 ? cueScale : 1);

// A marker's left edge: moved left to end at a known page's right edge when it would cross it.
export function markerLeft(x: number, cueScale: number, pageWidth: number | undefined): number {
  const width = MARKER_WIDTH * markerScale(cueScale);
  return isFiniteNumber(pageWidth) && pageWidth > 0 && x + width > pageWidth ? Math.max(0, pageWidth - width) : x;
}

// Two markers of one page cover each other (their left edges already moved in).
export function markersOverlap(a: { x: number; y: number }, b: { x: number; y: number }, cueScale: number): boolean {
  const scale = markerScale(cueScale);
  return Math.abs(a.y - b.y) < OVERLAP_Y * scale && Math.abs(a.x - b.x) < OVERLAP_X * scale;
}

// The markers of each page, sorted by height (ties by list number).
function markersByPage(cues: readonly WarningCue[], cueScale: number, pageWidths: readonly (number | undefined)[] = []) {
  const pages = new Map<number, Marker[]>();
  cues.forEach((cue, number) => {
    const position = cue.cuePosition;
    if (!isObject(position) || !isFiniteNumber(position.page) || !isFiniteNumber(position.x) || !isFiniteNumber(position.y)) return;
    const marker = { cue, number, x: markerLeft(position.x, cueScale, pageWidths[position.page - 1]), y: position.y };
    const markers = pages.get(position.page);
    if (markers) markers.push(marker);
    else pages.set(position.page, [marker]);
  });
  for (const markers of pages.values()) markers.sort((a, b) => a.y - b.y || a.number - b.number);
  return pages;
}

// Calls `overlap` with (covered, covering) for every pair of overlapping
// markers on one page; the scan from a marker stops at the first one too high to touch it.
function eachOverlap(
  cues: readonly WarningCue[],
  cueScale: number,
  pageWidths: readonly (number | undefined)[] | undefined,
  overlap: (covered: Marker, covering: Marker) => void,
): void {
  const reach = MARKER_HEIGHT * markerScale(cueScale);
  for (const markers of markersByPage(cues, cueScale, pageWidths).values()) {
    for (let i = 0; i < markers.length; i++) {
      const a = markers[i]!;
      for (let j = i + 1; j < markers.length && markers[j]!.y - a.y < reach; j++) {
        const b = markers[j]!;
        if (!markersOverlap(a, b, cueScale)) continue;
        if (a.number < b.number) overlap(a, b);
        else overlap(b, a);
      }
    }
  }
}

export function findObscuredCues(cues: readonly WarningCue[], cueScale: number, pageWidths?: readonly (number | undefined)[]): WarningCue[] {
  const covered = new Set<WarningCue>();
  eachOverlap(cues, cueScale, pageWidths, (marker) => covered.add(marker.cue));
  return cues.filter((cue) => covered.has(cue));
}

// For every covered cue, the later cues whose markers cover it, in cue-list order.
export function obscuringCues(
  cues: readonly WarningCue[],
  cueScale: number,
  pageWidths?: readonly (number | undefined)[],
): Map<WarningCue, WarningCue[]> {
  const covering = new Map<WarningCue, Marker[]>();
  eachOverlap(cues, cueScale, pageWidths, (covered, by) => {
    const list = covering.get(covered.cue);
    if (list) list.push(by);
    else covering.set(covered.cue, [by]);
  });
  return new Map([...covering].map(([cue, markers]) => [cue, markers.sort((a, b) => a.number - b.number).map((m) => m.cue)]));
}

export function findObscuringCues(
  cue: WarningCue,
  cues: readonly WarningCue[],
  cueScale: number,
  pageWidths?: readonly (number | undefined)[],
): WarningCue[] {
  return obscuringCues(cues, cueScale, pageWidths).get(cue) ?? [];
}

// ---- all of them ----

export interface WarningCheckInput {
  cues: readonly WarningCue[];
  independantNumbersForCueCategories: boolean;
  cueScale?: number;
  // Page widths in points, page 1 first; an entry may be missing.
  pageWidths?: readonly (number | undefined)[];
  // The kinds to check; all five when absent.
  warningTypesToCheck?: readonly WarningType[];
}

const CHECK_ORDER: readonly WarningType[] = [
  "duplicateCueNumber",
  "cueNumberOutOfOrder",
  "unassignedOscDestination",
  "incompatibleLinkedCueExtensions",
  "obscuredCue",
];

export function findCuesWithWarning(kind: WarningType, input: WarningCheckInput): WarningCue[] {
  const independent = input.independantNumbersForCueCategories;
  switch (kind) {
    case "duplicateCueNumber":
      return findDuplicateCueNumbers(input.cues, independent);
    case "cueNumberOutOfOrder":
      return findOutOfOrderCues(input.cues, independent);
    case "unassignedOscDestination":
      return findUnassignedOscDestinations(input.cues);
    case "incompatibleLinkedCueExtensions":
      return findIncompatibleLinkedCues(input.cues);
    case "obscuredCue":
      return findObscuredCues(input.cues, input.cueScale ?? 1, input.pageWidths);
  }
}

export const ignoresWarning = (cue: WarningCue, kind: WarningType): boolean =>
  Array.isArray(cue.ignoredWarningTypes) && cue.ignoredWarningTypes.includes(kind);

export function computeWarnings(input: WarningCheckInput): WarningsById {
  const kinds = input.warningTypesToCheck ?? WARNING_TYPES;
  const warnings: WarningsById = {};
  for (const kind of CHECK_ORDER) {
    if (!kinds.includes(kind)) continue;
    for (const cue of findCuesWithWarning(kind, input)) {
      const warning: CueWarning = { cueId: cue.id, warningType: kind, ignored: ignoresWarning(cue, kind) };
      warnings[warningKey(cue.id, kind)] = warning;
    }
  }
  return warnings;
}

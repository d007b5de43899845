// The cue actions: adding, deleting and editing cues, their destinations
// and their positions. Each runs on a show draft; the binding commits it.
import { DEFAULT_CUE_HEIGHT } from "../constants";
import { sortCuesByPosition } from "../cue_order";
import { linkedCueId, pageDestination } from "../destinations";
import type { CueGeometryFix } from "../geometry_repair";
import { clamp, clampCuePosition, markerHeight, pageGap, wrapAcrossPages, type PageMetrics } from "../geometry";
import { newUniqueId } from "../ids";
import { isFiniteNumber, isObject } from "../json";
import type { Cue, PageDestination, PagePoint, ShowState } from "../types";
import { defaultExtension, firstDestinationId, isExtensionKind } from "./cue_extensions";
import { editById, findCategory, findCue, type ActionEnv } from "./env";

export type PartialCue = Partial<Cue> & { cueCategory?: string };

export interface CueMove {
  cueId: string;
  position: PagePoint;
}

function buildCue(draft: ShowState, env: ActionEnv, partial: PartialCue, taken: Cue[]): Cue | undefined {
  const category = partial.cueCategory === undefined ? undefined : findCategory(draft, partial.cueCategory);
  if (!category) return undefined;
  const givenId = typeof partial.id === "string" && partial.id !== "" ? partial.id : undefined;
  const id = givenId !== undefined && !taken.some((cue) => cue.id === givenId) ? givenId : newUniqueId(taken, env.newId);
  const cue = {
    ...partial,
    id,
    cueNumber: partial.cueNumber ?? "0",
    cueCategory: category.id,
    cueNotes: partial.cueNotes ?? "",
    cueDescription: partial.cueDescription ?? "",
    cueDestination: partial.cueDestination ?? null,
    cuePosition: partial.cuePosition as PagePoint,
    cueExtensions: partial.cueExtensions ?? [],
    ignoredWarningTypes: partial.ignoredWarningTypes ?? [],
    cueDestinationShape: partial.cueDestinationShape ?? "none",
    cueDestinationStrikethrough: partial.cueDestinationStrikethrough ?? false,
  } as Cue;
  if (partial.cueExtensions === undefined) {
    for (const kind of category.defaultCueExtensions ?? []) {
      if (isExtensionKind(kind)) cue.cueExtensions.push(defaultExtension(kind, kind === "osc" ? firstDestinationId(draft) : undefined));
    }
  }
  // An invalid cue throws here, before anything is written.
  env.shared.validateCueState(cue);
  return cue;
}

export function addNewCues(draft: ShowState, env: ActionEnv, partials: readonly PartialCue[]): void {
  const taken = [...draft.cues];
  for (const partial of partials) {
    const cue = buildCue(draft, env, partial, taken);
    if (cue) taken.push(cue);
  }
  draft.cues = sortCuesByPosition(taken);
}

export function addNewCuesAndShiftPositions(
  draft: ShowState,
  env: ActionEnv,
  partials: readonly PartialCue[],
  moves: readonly CueMove[],
): void {
  for (const move of moves) {
    const cue = findCue(draft, move.cueId);
    if (cue) cue.cuePosition = { ...move.position };
  }
  addNewCues(draft, env, partials);
}

// Removes cues; a remaining cue that linked to a removed one loses its destination.
export function deleteCues(draft: ShowState, ids: readonly string[]): void {
  const removed = new Set(ids);
  draft.cues = draft.cues.filter((cue) => !removed.has(cue.id));
  for (const cue of draft.cues) {
    const target = linkedCueId(cue.cueDestination);
    if (target !== undefined && removed.has(target)) cue.cueDestination = null;
  }
}

const editCue = (draft: ShowState, id: string, edit: (cue: Cue) => void) => editById(draft.cues, id, edit);

export const updateCueNumber = (draft: ShowState, id: string, text: string) =>
  editCue(draft, id, (cue) => (cue.cueNumber = text));
export const updateCueNote = (draft: ShowState, id: string, text: string) =>
  editCue(draft, id, (cue) => (cue.cueNotes = text));
export const updateCueDescription = (draft: ShowState, id: string, text: string) =>
  editCue(draft, id, (cue) => (cue.cueDescription = text));

export function updateCueNumbers(draft: ShowState, ids: readonly string[], numbers: readonly (string | null | undefined)[]) {
  ids.forEach((id, index) => {
    const number = numbers[index];
    if (typeof number === "string" && number !== "") updateCueNumber(draft, id, number);
  });
}

export function updateCuePosition(draft: ShowState, id: string, y: number, maxY: number): void {
  editCue(draft, id, (cue) => (cue.cuePosition = { ...cue.cuePosition, y: clamp(y, 0, maxY) }));
  sortCuesByPosition(draft.cues);
}

export function updateCueArrowPosition(draft: ShowState, id: string, pagePosition: PagePoint | null): void {
  editCue(draft, id, (cue) => {
    cue.cueDestination = pagePosition === null ? null : { pagePosition, highlightPosition: null };
  });
}

export const updateCueDestination = (draft: ShowState, id: string, destination: unknown) =>
  editCue(draft, id, (cue) => (cue.cueDestination = destination));

export function updateCueHighlightPosition(draft: ShowState, id: string, position: PagePoint | null): void {
  editCue(draft, id, (cue) => {
    if (isObject(cue.cueDestination) && pageDestination(cue.cueDestination)) cue.cueDestination.highlightPosition = position;
  });
}

export function updateCueDestinationAndHighlightPosition(
  draft: ShowState,
  id: string,
  pagePosition: PagePoint,
  highlightPosition: PagePoint | null,
): void {
  editCue(draft, id, (cue) => (cue.cueDestination = { pagePosition, highlightPosition }));
}

export const updateCueDestinationShape = (draft: ShowState, id: string, shape: unknown) =>
  editCue(draft, id, (cue) => (cue.cueDestinationShape = shape === "circle" ? "circle" : "none"));
export const cycleCueDestinationShape = (draft: ShowState, id: string) =>
  editCue(draft, id, (cue) => (cue.cueDestinationShape = cue.cueDestinationShape === "circle" ? "none" : "circle"));
export const updateCueDestinationStrikethrough = (draft: ShowState, id: string, on: boolean) =>
  editCue(draft, id, (cue) => (cue.cueDestinationStrikethrough = on));
export const toggleCueDestinationStrikethrough = (draft: ShowState, id: string) =>
  editCue(draft, id, (cue) => (cue.cueDestinationStrikethrough = !cue.cueDestinationStrikethrough));

export function clearCueDestination(draft: ShowState, id: string): void {
  editCue(draft, id, (cue) => {
    cue.cueDestination = null;
    cue.cueDestinationShape = "none";
    cue.cueDestinationStrikethrough = false;
  });
}

export interface MigratedCuePosition {
  cueId: string;
  position: PagePoint;
  // For a cue with a page destination: null removes it, a point replaces it.
  pagePosition?: PagePoint | null;
  secondPagePosition?: PagePoint | null;
}

export function migrateCuePositions(draft: ShowState, migrated: readonly MigratedCuePosition[]): void {
  for (const entry of migrated) {
    editCue(draft, entry.cueId, (cue) => {
      cue.cuePosition = { ...entry.position };
      if (!pageDestination(cue.cueDestination) || entry.pagePosition === undefined) return;
      cue.cueDestination =
        entry.pagePosition === null
          ? null
          : { pagePosition: entry.pagePosition, highlightPosition: entry.secondPagePosition ?? null };
    });
  }
}

export interface CueDeltaMove extends PageMetrics {
  cueId: string;
  dx?: number;
  dy: number;
  zoomLevel?: number;
  cueHeight?: number;
  moveDestination?: boolean;
}

function movePoint(point: PagePoint, move: CueDeltaMove, zoom: number, height: number): PagePoint {
  const gap = pageGap(zoom);
  const moved = { x: point.x + (move.dx ?? 0), y: point.y + move.dy, page: point.page };
  return clampCuePosition(wrapAcrossPages(moved, move, gap), move, height, gap);
}

export function updateCuePositionsByDeltas(
  draft: ShowState,
  env: ActionEnv,
  moves: readonly CueDeltaMove[],
): void {
  const cueScale = isFiniteNumber(draft.settings.cueScale) ? draft.settings.cueScale : 1;
  for (const move of moves) {
    editCue(draft, move.cueId, (cue) => {
      const zoom = move.zoomLevel ?? env.zoomLevel;
      cue.cuePosition = movePoint(cue.cuePosition, move, zoom, markerHeight(cueScale, move.cueHeight ?? DEFAULT_CUE_HEIGHT));
      const destination = pageDestination(cue.cueDestination);
      if (move.moveDestination && destination) {
        const pagePosition = movePoint(destination.pagePosition, move, zoom, markerHeight(1, 0));
        cue.cueDestination = { ...(cue.cueDestination as object), pagePosition, highlightPosition: null };
      }
    });
  }
  sortCuesByPosition(draft.cues);
}

export function sanitizeCueGeometry(draft: ShowState, fixes: readonly CueGeometryFix[]): void {
  for (const fix of fixes) {
    editCue(draft, fix.cueId, (cue) => {
      cue.cuePosition = fix.position;
      cue.cueDestination = fix.destination;
    });
  }
  sortCuesByPosition(draft.cues);
}

const pageOf = (point: unknown) => (isObject(point) && isFiniteNumber(point.page) ? point.page : undefined);

// After the PDF lost pages: cues (and their page destinations) beyond the last page move onto it.
export function moveCuesAfterPage(draft: ShowState, lastPage: number): void {
  for (const cue of draft.cues) {
    const destination = pageDestination(cue.cueDestination) as PageDestination | undefined;
    const moving = (pageOf(cue.cuePosition) ?? 0) > lastPage;
    if (moving) cue.cuePosition = { ...cue.cuePosition, page: lastPage };
    if (!destination || destination.pagePosition.page <= lastPage) continue;
    if (!moving) {
      cue.cueDestination = null;
      continue;
    }
    const highlight = destination.highlightPosition;
    cue.cueDestination = {
      ...(cue.cueDestination as object),
      pagePosition: { ...destination.pagePosition, page: lastPage },
      highlightPosition: highlight && highlight.page > lastPage ? { ...highlight, page: lastPage } : highlight,
    };
  }
  sortCuesByPosition(draft.cues);
}

export function cuesAfterPage(show: ShowState, lastPage: number): string[] {
  return show.cues.filter((cue) => (pageOf(cue.cuePosition) ?? 0) > lastPage).map((cue) => cue.id);
}

// Removes the cues beyond the last page; the rest lose destinations that pointed at them or beyond.
export function deleteCuesAfterPage(draft: ShowState, lastPage: number): void {
  deleteCues(draft, cuesAfterPage(draft, lastPage));
  for (const cue of draft.cues) {
    const destination = pageDestination(cue.cueDestination);
    if (destination && destination.pagePosition.page > lastPage) cue.cueDestination = null;
  }
}

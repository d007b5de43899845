// The pages' side of carrying a show's cues over to a revised script PDF
// through the core ("migrate_cue_positions_from_pdfs"): the cues as the
// migration takes them, its report as positions to write back, and the
// progress events of one migration.
import { appListen } from "../bridge/app_events";
import type { Unlisten } from "../bridge/events/bus";
import type { PdfMigrationProgressPayload } from "../bridge/payloads";
import type { PageDestination, PagePoint } from "./file_struct";
import type { CuePosition, InputCue, MigrationReport } from "./pdf_migration";

// A cue as the migration reads it; its destination may be anything a peer wrote.
export interface MigratingCue {
  id: string;
  cueNumber: string;
  cuePosition: PagePoint;
  cueDestination: unknown;
}

const isPoint = (value: unknown): value is PagePoint =>
  typeof value === "object" &&
  value !== null &&
  ["x", "y", "page"].every((key) => typeof (value as Record<string, unknown>)[key] === "number");

function pageDestination(cue: MigratingCue): PageDestination | null {
  const destination = cue.cueDestination as Partial<PageDestination> | null;
  if (typeof destination !== "object" || destination === null || !isPoint(destination.pagePosition)) return null;
  return { pagePosition: destination.pagePosition, highlightPosition: isPoint(destination.highlightPosition) ? destination.highlightPosition : null };
}

const point = (p: PagePoint): CuePosition => ({ x: p.x, y: p.y, page: p.page });

// Each cue's own position and, for a page destination, its point and
// highlight.
export function inputCuesOf(cues: readonly MigratingCue[]): InputCue[] {
  return cues.map((cue) => {
    const destination = pageDestination(cue);
    return {
      id: cue.id,
      cueNumber: cue.cueNumber,
      cuePosition: point(cue.cuePosition),
      pagePosition: destination ? point(destination.pagePosition) : null,
      pagePosition2: destination?.highlightPosition ? point(destination.highlightPosition) : null,
    };
  });
}

export interface MigratedPosition {
  cueId: string;
  position: PagePoint;
  // For a cue with a page destination: null removes it, a point replaces it
  // (with its highlight, or none).
  pagePosition: PagePoint | null;
  secondPagePosition: PagePoint | null;
}

// The cues the report gives a position; a cue without one keeps its own.
export function migratedPositionsOf(report: MigrationReport): MigratedPosition[] {
  return report.cues.flatMap((cue) =>
    cue.cuePosition === null
      ? []
      : [{ cueId: cue.id, position: cue.cuePosition, pagePosition: cue.pagePosition, secondPagePosition: cue.pagePosition2 }],
  );
}

// Hears the progress of the migration started under `jobId` only: every
// window hears every migration's events, and a cancelled migration may still
// report while the next one runs.
export function listenToMigrationProgress(
  jobId: string,
  onProgress: (progress: PdfMigrationProgressPayload) => void,
): Promise<Unlisten> {
  return appListen("PdfMigrationProgress", ({ payload }) => {
    if (payload.jobId === jobId) onProgress(payload);
  });
}

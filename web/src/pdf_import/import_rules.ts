// What the import dialog derives from the scans, the cues and the progress
// events: whether cue migration is possible, the page-count warning, and the
// rows shown while an import works.
import type { PdfMigrationProgressPayload, PdfOptimizationProgress } from "../bridge";

export interface PdfTextScan {
  pageCount: number;
  pagesWithText: number;
  totalWords: number;
  isScanned: boolean;
}

// Migration needs this many words on each side.
export const MIN_MIGRATION_WORDS = 500;

export const isPdfName = (fileName: string | null) => fileName !== null && fileName.toLowerCase().endsWith(".pdf");

export function migrationUnavailable(newScan: PdfTextScan | null, currentScan: PdfTextScan | null): boolean {
  if (newScan?.isScanned) return true;
  if (currentScan && currentScan.totalWords < MIN_MIGRATION_WORDS) return true;
  return newScan !== null && newScan.totalWords < MIN_MIGRATION_WORDS;
}

export const MIGRATION_UNAVAILABLE_SCANNED =
  "Migration unavailable - No text found in new PDF. Cues will be kept on their current page positions. ";
export const MIGRATION_UNAVAILABLE_SHORT = "Migration unavailable - New PDF script's text is too short to match cues. ";

// Document form: what changing the page count would do, when both scans are
// known. `cuePages` holds the page (from 1) of every cue.
export function pageCountWarning(
  currentScan: PdfTextScan | null,
  newScan: PdfTextScan | null,
  effectiveMigrate: boolean,
  cuePages: number[],
): string | null {
  if (!currentScan || !newScan) return null;
  const before = currentScan.pageCount;
  const after = newScan.pageCount;
  if (after > before) {
    const added = after - before;
    return added >= 2 && added / before > 0.1 ? "Page count is significantly larger than existing document" : null;
  }
  if (after < before) {
    const removed = before - after;
    if (effectiveMigrate)
      return removed >= 2 && removed / before > 0.2 ? "Page count is significantly lower than existing document" : null;
    const moved = cuePages.filter((page) => page > after).length;
    return moved > 0 ? `${moved} cue(s) on the last ${removed} page(s) will be moved to the last page` : null;
  }
  return null;
}

export type RowStatus = "done" | "active" | "pending";
export interface ProgressRow {
  label: string;
  status: RowStatus;
  value: number | null; // 0..1 for a determinate bar on the active row
}

const MIGRATION_STAGES = ["extracting", "aligning", "matching", "done"];
const clamp01 = (value: number) => Math.min(1, Math.max(0, value));

export interface WorkingState {
  fileName: string | null;
  optimizeDone: boolean;
  optimizationProgress: PdfOptimizationProgress | null;
  progressStage: string;
  migrationProgress: number | null;
  showMigrationSteps: boolean;
}

export function progressRows(state: WorkingState): ProgressRow[] {
  const rows: ProgressRow[] = [];
  if (isPdfName(state.fileName)) {
    const progress = state.optimizationProgress;
    const counted = progress && progress.phase === "Optimizing" && progress.totalImages > 0;
    rows.push({
      label: "Optimizing PDF images",
      status: state.optimizeDone ? "done" : "active",
      value: counted ? clamp01(progress.completedImages / progress.totalImages) : null,
    });
  }
  rows.push({
    label: "Preparing import",
    status: state.migrationProgress !== null ? "done" : "active",
    value: null,
  });
  if (!state.showMigrationSteps) return rows;
  const index = state.migrationProgress === null ? -1 : MIGRATION_STAGES.indexOf(state.progressStage);
  const status = (position: number): RowStatus => (index > position ? "done" : index === position ? "active" : "pending");
  const p = state.migrationProgress ?? 0;
  rows.push({ label: "Extracting text from the PDFs", status: status(0), value: clamp01(p / 0.35) });
  rows.push({ label: "Aligning document text", status: status(1), value: clamp01((p - 0.35) / 0.35) });
  rows.push({ label: "Matching cue positions", status: status(2), value: clamp01((p - 0.7) / 0.3) });
  rows.push({ label: "Applying migrated positions", status: status(3), value: null });
  return rows;
}

// What a progress event changes: the optimisation job's own events (source
// "pdf_import_modal") set or clear the progress and the job id to cancel;
// any scanning or optimizing phase sets the stage.
export interface ProgressUpdate {
  optimizationProgress?: PdfOptimizationProgress | null;
  optimizationJobId?: string | null;
  progressStage?: string;
}

export function applyOptimizationProgress(event: PdfOptimizationProgress): ProgressUpdate {
  const update: ProgressUpdate = {};
  if (event.source === "pdf_import_modal") {
    if (event.phase === "Finished" || event.phase === "Cancelled") {
      update.optimizationProgress = null;
      update.optimizationJobId = null;
    } else {
      update.optimizationProgress = event;
      update.optimizationJobId = event.jobId;
    }
  }
  if (event.phase === "Scanning" || event.phase === "Optimizing") update.progressStage = "optimizing";
  return update;
}

export function applyMigrationProgress(
  event: PdfMigrationProgressPayload,
): ProgressUpdate & { migrationProgress: number } {
  return { progressStage: event.stage, migrationProgress: event.progress };
}

// "{n} page · {w} words", with the locale's digit grouping.
export function scanSummary(scan: PdfTextScan): string {
  const pages = `${scan.pageCount} ${scan.pageCount === 1 ? "page" : "pages"}`;
  return `${pages} · ${scan.totalWords.toLocaleString()} words`;
}

// The path of the first local file in a drop's URI list ("file:///a/b.pdf").
export function droppedPath(uriList: string): string | null {
  for (const line of uriList.split(/\r?\n/)) {
    const uri = line.trim();
    if (uri === "" || uri.startsWith("#")) continue;
    if (!uri.startsWith("file://")) return null;
    try {
      const url = new URL(uri);
      if (url.host !== "" && url.host !== "localhost") return null;
      return decodeURIComponent(url.pathname);
    } catch {
      return null;
    }
  }
  return null;
}

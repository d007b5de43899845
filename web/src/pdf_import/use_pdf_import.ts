// The import dialog's state and the core commands behind it: choosing and
// loading a file, its text scan and image check, confirming (optimise, then
// a new show or the script replaced in the open show), cancelling and
// resetting. The dialog's two forms share it; the document form reaches its
// viewer and cues through a `DocumentImportTarget`.
import { useCallback, useEffect, useRef, useState } from "react";

import { appInvoke, currentWindowLabel, type PdfImportFileData, type PdfOptimizationProgress } from "../bridge";
import { useAppEvent } from "../chrome";
import type { MigrationReport } from "../common/pdf_migration";
import {
  applyMigrationProgress,
  applyOptimizationProgress,
  isPdfName,
  migrationUnavailable,
  MIN_MIGRATION_WORDS,
  type PdfTextScan,
} from "./import_rules";

export type { MigrationReport };

export type ImportStep = "select" | "working" | "done" | "error";

// Replacing the open show's script with the imported PDF, as the document
// form asks the document page's script host for it.
export interface ReplaceScriptInput {
  pdf: Uint8Array;
  // The import job holding the new PDF in the core.
  jobId: string;
  migrate: boolean;
  // The inspection id the migration runs under (cancelled through it).
  migrationId: string;
  isCancelled: () => boolean;
  warn: (text: string) => void;
}

export interface ReplaceScriptResult {
  loaded: boolean;
  report: MigrationReport | null;
}

// What the document form needs of the open show's page.
export interface DocumentImportTarget {
  viewerReady: boolean;
  // The PDF the viewer shows (saved with its annotation edits, if any);
  // null without a document.
  currentPdfBytes(): Promise<Uint8Array | null>;
  // The page (from 1) of every cue.
  cuePages(): number[];
  replaceScript(input: ReplaceScriptInput): Promise<ReplaceScriptResult>;
}

export interface ImportState {
  open: boolean;
  step: ImportStep;
  fileName: string | null;
  jobId: string | null;
  filePath: string | null;
  saveDirectory: string | null;
  newScan: PdfTextScan | null;
  scanning: boolean;
  currentScan: PdfTextScan | null;
  currentScanning: boolean;
  migratePositions: boolean;
  optimizationMessage: string | null;
  optimizationProgress: PdfOptimizationProgress | null;
  optimizeDone: boolean;
  progressStage: string;
  migrationProgress: number | null;
  showMigrationSteps: boolean;
  dragActive: boolean;
  confirmCancelOpen: boolean;
  report: MigrationReport | null;
  warnings: string[];
  durationMs: number | null;
  errorMessage: string | null;
  // The new show could not be made: the file stays loaded for another try.
  canRetry: boolean;
}

const fileless = {
  fileName: null,
  jobId: null,
  filePath: null,
  newScan: null,
  scanning: false,
  currentScan: null,
  currentScanning: false,
  migratePositions: true,
  optimizationMessage: null,
} satisfies Partial<ImportState>;

export const initialImportState: ImportState = {
  open: false,
  step: "select",
  ...fileless,
  saveDirectory: null,
  optimizationProgress: null,
  optimizeDone: false,
  progressStage: "extracting",
  migrationProgress: null,
  showMigrationSteps: false,
  dragActive: false,
  confirmCancelOpen: false,
  report: null,
  warnings: [],
  durationMs: null,
  errorMessage: null,
  canRetry: false,
};

export const scannedScript = (state: ImportState) => state.newScan?.isScanned === true;
export const effectiveMigrate = (state: ImportState) =>
  state.migratePositions && !migrationUnavailable(state.newScan, state.currentScan);

const freshId = () => crypto.randomUUID();
const suppressed = (onError: (text: string) => void) => ({ suppressFailureMessage: true, onError });

export interface PdfImportOptions {
  newDocument: boolean;
  target?: DocumentImportTarget;
}

export function usePdfImport({ newDocument, target }: PdfImportOptions) {
  const [state, setState] = useState<ImportState>(initialImportState);
  // The state as patched so far, which every change builds on. A render may
  // show an older state (a page store it reads can re-render it before this
  // state's update is in), so renders never write it back.
  const latest = useRef(state);
  const patch = useCallback((change: Partial<ImportState>) => {
    latest.current = { ...latest.current, ...change };
    setState(latest.current);
  }, []);

  // Answers for an earlier file are dropped: each load and reset counts up.
  const loads = useRef(0);
  const inspections = useRef(new Set<string>());
  const pendingScan = useRef<Promise<PdfTextScan | null> | null>(null);
  // Kept across resets, for cancelling the optimisation.
  const optimizationJobId = useRef<string | null>(null);
  // Each confirm run, so that a cancel stops only the run it meant.
  const run = useRef({ cancelled: false });
  // The load of the file the dialog was opened for: a later load cancels
  // the current PDF's scan, this one must not.
  const opening = useRef<Promise<unknown> | null>(null);
  // The running migration's id: every window hears every migration's progress.
  const migration = useRef<string | null>(null);
  // While the cancel question is open the import goes no further than its
  // optimisation: it waits here for the answer before it makes or changes
  // a show, so that a confirmed cancel never ends in one.
  const cancelQuestion = useRef<{ answered: Promise<void>; answer: () => void } | null>(null);
  // A new show is on its way: past that point a cancel can no longer stop it.
  const showOpening = useRef(false);

  const askToCancel = useCallback(() => {
    let answer = () => {};
    const answered = new Promise<void>((done) => (answer = done));
    cancelQuestion.current = { answered, answer };
    patch({ confirmCancelOpen: true });
  }, [patch]);

  const answerCancelQuestion = useCallback(() => {
    cancelQuestion.current?.answer();
    cancelQuestion.current = null;
  }, []);

  const cancelInspections = useCallback(() => {
    for (const id of inspections.current) void appInvoke("cancel_pdf_inspection_command", { jobId: id });
    inspections.current.clear();
  }, []);

  const inspect = useCallback(<T>(command: string, args: Record<string, unknown>) => {
    const jobId = freshId();
    inspections.current.add(jobId);
    return appInvoke<T>(command, { ...args, jobId }).finally(() => inspections.current.delete(jobId));
  }, []);

  const clearLoadedJob = useCallback(() => {
    const jobId = latest.current.jobId;
    if (jobId) void appInvoke("clear_pdf_import_job", { importJobId: jobId });
  }, []);

  const clearFile = useCallback(() => {
    loads.current += 1;
    cancelInspections();
    clearLoadedJob();
    pendingScan.current = null;
    patch({ ...fileless });
  }, [cancelInspections, clearLoadedJob, patch]);

  const reset = useCallback(() => {
    loads.current += 1;
    cancelInspections();
    clearLoadedJob();
    pendingScan.current = null;
    patch({ ...initialImportState, open: latest.current.open });
  }, [cancelInspections, clearLoadedJob, patch]);

  const loadFile = useCallback(
    (file: PdfImportFileData | null) => {
      if (!file) return;
      loads.current += 1;
      const load = loads.current;
      cancelInspections();
      patch({
        fileName: file.fileName,
        jobId: file.jobId,
        filePath: file.filePath,
        newScan: null,
        migratePositions: true,
        scanning: true,
        optimizationMessage: null,
        canRetry: false,
      });
      if (isPdfName(file.fileName)) {
        void inspect<string | null>("check_pdf_optimization", { importJobId: file.jobId }).then((message) => {
          if (loads.current === load) patch({ optimizationMessage: message ?? null });
        });
      }
      const scan = inspect<PdfTextScan | null>("scan_pdf_text_content", { importJobId: file.jobId });
      pendingScan.current = scan;
      void scan.then((result) => {
        if (loads.current !== load) return;
        patch(result ? { scanning: false, newScan: result, ...(result.isScanned ? { migratePositions: false } : {}) } : { scanning: false });
      });
    },
    [cancelInspections, inspect, patch],
  );

  const pick = useCallback(async () => {
    loadFile(await appInvoke<PdfImportFileData>("pick_pdf_import_file"));
  }, [loadFile]);

  const loadPath = useCallback(
    async (path: string) => {
      loadFile(await appInvoke<PdfImportFileData>("load_pdf_import_file", { path }));
    },
    [loadFile],
  );

  const openFor = useCallback(
    (payload: { path?: string; newDocumentDirectory?: string } | null) => {
      if (latest.current.step === "working") return;
      reset();
      patch({ open: true, saveDirectory: payload?.newDocumentDirectory ?? null });
      opening.current = null;
      if (payload?.path) {
        void appInvoke("take_pending_pdf_import_command");
        opening.current = loadPath(payload.path).catch(() => undefined);
      }
    },
    [loadPath, patch, reset],
  );

  const close = useCallback(() => {
    reset();
    patch({ open: false });
  }, [patch, reset]);

  const keepImporting = useCallback(() => {
    patch({ confirmCancelOpen: false });
    answerCancelQuestion();
  }, [answerCancelQuestion, patch]);

  const requestClose = useCallback(() => {
    const now = latest.current;
    if (now.confirmCancelOpen) keepImporting();
    else if (now.step === "working" && !showOpening.current) askToCancel();
    else if (now.step !== "working") close();
  }, [askToCancel, close, keepImporting]);

  const cancelImport = useCallback(() => {
    const cancelled = run.current;
    patch({ confirmCancelOpen: false });
    const jobId = optimizationJobId.current;
    optimizationJobId.current = null;
    if (jobId) void appInvoke("cancel_pdf_optimization_command", { jobId }, { suppressFailureMessage: true });
    close();
    cancelled.cancelled = true;
    answerCancelQuestion();
  }, [answerCancelQuestion, close, patch]);

  const newShow = useCallback(
    async (current: { cancelled: boolean }) => {
      const now = latest.current;
      let failure: string | null = null;
      showOpening.current = true;
      await appInvoke(
        "new_document_from_pdf",
        { importJobId: now.jobId, pdfPath: now.filePath, saveDirectory: now.saveDirectory },
        suppressed((text) => (failure = text)),
      ).finally(() => (showOpening.current = false));
      if (current.cancelled) return;
      if (failure !== null) {
        patch({ step: "error", errorMessage: `Failed to create the new document: ${failure}`, canRetry: true });
        return;
      }
      close();
    },
    [close, patch],
  );

  const replaceScript = useCallback(
    async (current: { cancelled: boolean }, started: number, warnings: string[]) => {
      if (!target) return;
      const jobId = latest.current.jobId!;
      let failure: string | null = null;
      const bytes = await appInvoke<Uint8Array>(
        "get_pdf_import_bytes",
        { importJobId: jobId },
        suppressed((text) => (failure = text)),
      );
      if (current.cancelled) return;
      if (!bytes) {
        if (failure !== null) patch({ step: "error", errorMessage: `Failed to load the imported PDF: ${failure}` });
        else patch({ step: "select" });
        return;
      }
      const scan = await pendingScan.current;
      if (current.cancelled) return;
      const now = latest.current;
      const migrate =
        effectiveMigrate(now) && !scan?.isScanned && (scan === null || scan === undefined || scan.totalWords >= MIN_MIGRATION_WORDS);
      patch({ showMigrationSteps: migrate && target.cuePages().length > 0 });
      // The migration is an inspection of the core's: a cancel or reset stops it there too.
      const migrationId = freshId();
      migration.current = migrationId;
      inspections.current.add(migrationId);
      const replaced = await target
        .replaceScript({
          pdf: bytes instanceof Uint8Array ? bytes : new Uint8Array(bytes as ArrayLike<number>),
          jobId,
          migrate,
          migrationId,
          isCancelled: () => current.cancelled,
          warn: (text) => warnings.push(text),
        })
        .finally(() => inspections.current.delete(migrationId));
      if (current.cancelled) return;
      if (!replaced.loaded) {
        close();
        return;
      }
      patch({ step: "done", warnings: [...warnings], report: replaced.report, durationMs: Date.now() - started });
    },
    [close, patch, target],
  );

  const confirm = useCallback(async () => {
    const now = latest.current;
    if (!now.jobId || now.step !== "select") return;
    if (!newDocument && !target?.viewerReady) return;
    const current = { cancelled: false };
    run.current = current;
    const started = Date.now();
    const warnings: string[] = [];
    patch({
      step: "working",
      migrationProgress: null,
      optimizeDone: false,
      showMigrationSteps: false,
      warnings: [],
      errorMessage: null,
      canRetry: false,
    });
    try {
      if (isPdfName(now.fileName)) {
        let failure: string | null = null;
        await appInvoke(
          "optimize_pdf_for_import",
          { importJobId: now.jobId, fileName: now.fileName },
          suppressed((text) => (failure = text)),
        );
        if (failure !== null)
          warnings.push(`PDF optimization failed: ${failure}. The PDF was imported without optimization.`);
      }
      patch({ optimizeDone: true, warnings: [...warnings] });
      await cancelQuestion.current?.answered;
      if (current.cancelled) {
        void appInvoke("clear_pdf_import_job", { importJobId: now.jobId });
        return;
      }
      if (newDocument) await newShow(current);
      else await replaceScript(current, started, warnings);
    } catch (error) {
      if (!current.cancelled) patch({ step: "error", errorMessage: `PDF import failed: ${String(error)}` });
    }
  }, [newDocument, newShow, patch, replaceScript, target]);

  // Back from a failed new show to the loaded file, for another try.
  const retry = useCallback(() => patch({ step: "select", errorMessage: null, canRetry: false }), [patch]);

  const setMigratePositions = useCallback((on: boolean) => patch({ migratePositions: on }), [patch]);
  const setDragActive = useCallback((on: boolean) => patch({ dragActive: on }), [patch]);

  const ownWindow = currentWindowLabel();
  // A document page opens its form through its modal slot, which hands the request over.
  useAppEvent("OpenPdfImport", (event) => openFor(event.payload), { target: ownWindow, enabled: newDocument });
  useAppEvent("PdfOptimizationProgress", (event) => {
    const update = applyOptimizationProgress(event.payload);
    if (update.optimizationJobId !== undefined) optimizationJobId.current = update.optimizationJobId;
    const { optimizationJobId: _, ...shown } = update;
    patch(shown);
  });
  useAppEvent("PdfMigrationProgress", (event) => {
    if (event.payload.jobId === migration.current) patch(applyMigrationProgress(event.payload));
  });

  // Unmounted (its modal slot closed, or the page went): nothing of it stays in the core.
  useEffect(
    () => () => {
      run.current.cancelled = true;
      answerCancelQuestion();
      cancelInspections();
      clearLoadedJob();
    },
    [answerCancelQuestion, cancelInspections, clearLoadedJob],
  );

  // The new-document form takes a PDF the desktop handed over before the
  // page was listening.
  useEffect(() => {
    if (!newDocument) return;
    void appInvoke<string>("take_pending_pdf_import_command").then((path) => {
      if (!path) return;
      openFor(null);
      void loadPath(path);
    });
  }, [loadPath, newDocument, openFor]);

  // The document form scans the open show's PDF each time it opens (not
  // again when the import itself puts the new PDF in the viewer).
  const viewerReady = target?.viewerReady ?? false;
  useEffect(() => {
    if (newDocument || !state.open || !viewerReady || !target || latest.current.step !== "select") return;
    patch({ currentScanning: true });
    void Promise.resolve(opening.current).then(async () => {
      const load = loads.current;
      const bytes = await target.currentPdfBytes();
      if (!bytes) return patch({ currentScanning: false });
      const scan = await inspect<PdfTextScan | null>("scan_pdf_text_content", { pdfData: bytes });
      // A file loaded meanwhile cancelled this scan: the current PDF stays unknown.
      patch(loads.current === load ? { currentScan: scan, currentScanning: false } : { currentScanning: false });
    });
  }, [inspect, newDocument, patch, state.open, target, viewerReady]);

  return {
    state,
    pick,
    loadPath,
    clearFile,
    confirm,
    requestClose,
    cancelImport,
    keepImporting,
    retry,
    setMigratePositions,
    setDragActive,
    openFor,
  };
}

export type PdfImportController = ReturnType<typeof usePdfImport>;

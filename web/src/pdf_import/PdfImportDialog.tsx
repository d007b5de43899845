// The PDF import dialog: choose a file, see what its scans found, run the
// import with its progress rows, and end with a summary or an error. The
// new-document form makes a new show; the document form replaces the open
// show's script. Rendered inside a modal frame of the page (see
// PdfImportModal for the welcome page's).
import { useEffect, useRef, type DragEvent, type KeyboardEvent, type ReactNode } from "react";

import { appInvoke } from "../bridge";
import { formatElapsed } from "./elapsed_time";
import {
  ChevronIcon,
  CheckIcon,
  CloseIcon,
  DotIcon,
  FileIcon,
  HelpIcon,
  ImageIcon,
  MatchIcon,
  NewDocumentIcon,
  WarningIcon,
} from "./icons";
import {
  droppedPath,
  isPdfName,
  MIGRATION_UNAVAILABLE_SCANNED,
  MIGRATION_UNAVAILABLE_SHORT,
  migrationUnavailable,
  pageCountWarning,
  progressRows,
  scanSummary,
  type PdfTextScan,
  type ProgressRow,
} from "./import_rules";
import { effectiveMigrate, scannedScript, type DocumentImportTarget, type PdfImportController } from "./use_pdf_import";
import "./pdf_import.css";

interface DialogProps {
  controller: PdfImportController;
  newDocument: boolean;
  target?: DocumentImportTarget;
}

export function PdfImportDialog({ controller, newDocument, target }: DialogProps) {
  const { state, requestClose } = controller;
  const title =
    state.step === "done"
      ? "Import Complete"
      : state.step === "error"
        ? "PDF Import Errored"
        : newDocument
          ? "New Document"
          : "Import PDF";
  return (
    <div className="pdf-import" aria-labelledby="pdf-import-title">
      <header className="pdf-import-header">
        <h2 id="pdf-import-title">{title}</h2>
        <button type="button" className="pdf-import-icon-button" aria-label="Close" onClick={requestClose}>
          <CloseIcon />
        </button>
      </header>
      {state.step !== "done" && (
        <p className="pdf-import-lead">
          {newDocument
            ? "Create a new document from the selected PDF."
            : "This will replace the current PDF. All cues will remain, but any added annotations will be lost. It cannot be undone — it is recommended you back up your show file before proceeding."}
        </p>
      )}
      <div className="pdf-import-body">
        {state.step === "select" && <SelectStep controller={controller} newDocument={newDocument} target={target} />}
        {state.step === "working" && <WorkingStep controller={controller} />}
        {state.step === "done" && <DoneStep controller={controller} />}
        {state.step === "error" && (
          <div className="pdf-import-box pdf-import-error" role="alert">
            {state.errorMessage ?? "The PDF import could not be completed."}
          </div>
        )}
      </div>
      <Footer controller={controller} newDocument={newDocument} target={target} />
      {state.confirmCancelOpen && <CancelConfirmation controller={controller} />}
    </div>
  );
}

function SelectStep({ controller, newDocument, target }: DialogProps) {
  const { state } = controller;
  if (!state.jobId) return <DropZone controller={controller} />;
  const unavailable = migrationUnavailable(state.newScan, state.currentScan);
  const warning = newDocument
    ? null
    : pageCountWarning(state.currentScan, state.newScan, effectiveMigrate(state), target?.cuePages() ?? []);
  return (
    <>
      <div className="pdf-import-file">
        <FileIcon />
        <span className="pdf-import-file-name">{state.fileName}</span>
        <button
          type="button"
          className="pdf-import-icon-button"
          aria-label="Clear selected file"
          onClick={controller.clearFile}
        >
          <CloseIcon />
        </button>
      </div>
      {newDocument ? (
        <p className="pdf-import-summary">
          {state.scanning ? "Analyzing PDF…" : state.newScan ? scanSummary(state.newScan) : ""}
        </p>
      ) : (
        <>
          <table className="pdf-import-compare">
            <thead>
              <tr>
                <th />
                <th scope="col">Current PDF</th>
                <th scope="col">New PDF</th>
              </tr>
            </thead>
            <tbody>
              <tr>
                <th scope="row">Pages</th>
                <td>{scanValue(state.currentScan, state.currentScanning, (s) => s.pageCount.toLocaleString())}</td>
                <td>
                  {scanValue(state.newScan, state.scanning, (s) => s.pageCount.toLocaleString())}
                  {warning && (
                    <span className="pdf-import-inline-warning" title={warning}>
                      <WarningIcon label={warning} />
                    </span>
                  )}
                </td>
              </tr>
              <tr>
                <th scope="row">Words</th>
                <td>{scanValue(state.currentScan, state.currentScanning, (s) => s.totalWords.toLocaleString())}</td>
                <td>{scanValue(state.newScan, state.scanning, (s) => s.totalWords.toLocaleString())}</td>
              </tr>
            </tbody>
          </table>
          <div className="pdf-import-migrate">
            <label className="pdf-import-switch">
              <input
                type="checkbox"
                role="switch"
                checked={effectiveMigrate(state)}
                disabled={state.scanning || unavailable}
                onChange={(e) => controller.setMigratePositions(e.target.checked)}
              />
              <span>Match &amp; Migrate cue positions to match the new PDF</span>
            </label>
            {unavailable && (
              <span
                className="pdf-import-inline-warning"
                title={scannedScript(state) ? MIGRATION_UNAVAILABLE_SCANNED : MIGRATION_UNAVAILABLE_SHORT}
              >
                <WarningIcon label={scannedScript(state) ? MIGRATION_UNAVAILABLE_SCANNED : MIGRATION_UNAVAILABLE_SHORT} />
              </span>
            )}
            <p className="pdf-import-caption">
              {effectiveMigrate(state)
                ? "Enabled - Orvelle will match cues into a new position based on text that is closest to the cue's position. If no match is found, the cue will be placed between cues with a known position so that cue order is preserved. "
                : "Disabled - Cues will keep their page number and position on their page number, regardless of what is on the pages"}
            </p>
            {state.scanning && <p className="pdf-import-caption">Checking whether the PDF contains extractable text…</p>}
          </div>
        </>
      )}
      {state.optimizationMessage && (
        <div className="pdf-import-box pdf-import-warning" role="status">
          <WarningIcon />
          <span>{state.optimizationMessage}</span>
        </div>
      )}
    </>
  );
}

function scanValue(scan: PdfTextScan | null, running: boolean, value: (scan: PdfTextScan) => string): string {
  if (running) return "…";
  return scan ? value(scan) : "—";
}

function DropZone({ controller }: { controller: PdfImportController }) {
  const { state } = controller;
  const onKey = (event: KeyboardEvent) => {
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      void controller.pick();
    }
  };
  // Files dragged in from the desktop: the first one's path.
  const over = (event: DragEvent) => {
    event.preventDefault();
    if (!state.dragActive) controller.setDragActive(true);
  };
  const drop = (event: DragEvent) => {
    event.preventDefault();
    controller.setDragActive(false);
    const path = droppedPath(event.dataTransfer.getData("text/uri-list"));
    if (path) void controller.loadPath(path);
  };
  return (
    <div
      className={`pdf-import-drop${state.dragActive ? " pdf-import-drop-active" : ""}`}
      role="button"
      tabIndex={0}
      onClick={() => void controller.pick()}
      onKeyDown={onKey}
      onDragEnter={over}
      onDragOver={over}
      onDragLeave={() => controller.setDragActive(false)}
      onDrop={drop}
    >
      <FileIcon />
      <strong>Drag and drop your PDF script here</strong>
      <span>or click to browse for a file</span>
    </div>
  );
}

function WorkingStep({ controller }: { controller: PdfImportController }) {
  const rows = progressRows(controller.state);
  return (
    <ol className="pdf-import-rows">
      {rows.map((row) => (
        <ProgressRowView key={row.label} row={row} />
      ))}
    </ol>
  );
}

function ProgressRowView({ row }: { row: ProgressRow }) {
  return (
    <li className={`pdf-import-row pdf-import-row-${row.status}`} data-status={row.status}>
      <span className="pdf-import-row-icon">
        {row.status === "done" ? <CheckIcon /> : row.status === "active" ? <span className="pdf-import-spinner" /> : <DotIcon />}
      </span>
      <span className="pdf-import-row-label">{row.label}</span>
      {row.status === "active" &&
        (row.value === null ? (
          <progress className="pdf-import-progress" aria-label={row.label} />
        ) : (
          <progress className="pdf-import-progress" aria-label={row.label} value={row.value} max={1} />
        ))}
    </li>
  );
}

function DoneStep({ controller }: { controller: PdfImportController }) {
  const { report, warnings, durationMs } = controller.state;
  return (
    <>
      {report ? (
        <>
          <p>
            {report.successfullyMapped} of {report.totalCues} cue(s) were successfully mapped to the new PDF.
          </p>
          {report.nulledCueNumbers.length > 0 ? (
            <>
              <p>
                {report.nulledCueNumbers.length} cue(s) had their arrow position / cue destination cleared as no match
                could be found.
              </p>
              <div className="pdf-import-cue-list">{report.nulledCueNumbers.map((n) => `Cue ${n}`).join(", ")}</div>
            </>
          ) : (
            <p>All cue positions were confidently mapped.</p>
          )}
        </>
      ) : (
        <p>The PDF was imported successfully.</p>
      )}
      {durationMs !== null && <p>Time taken: {formatElapsed(durationMs)}</p>}
      {warnings.length > 0 && (
        <div className="pdf-import-box pdf-import-warning" role="status">
          <WarningIcon />
          <div>
            <strong>The import completed with the following issues:</strong>
            {warnings.map((warning) => (
              <p key={warning}>{warning}</p>
            ))}
          </div>
        </div>
      )}
    </>
  );
}

function Footer({ controller, newDocument, target }: DialogProps) {
  const { state } = controller;
  if (state.step === "working")
    return (
      <footer className="pdf-import-footer">
        <span />
        <button type="button" onClick={controller.requestClose}>
          Cancel Import
        </button>
      </footer>
    );
  if (state.step === "done")
    return (
      <footer className="pdf-import-footer">
        <span />
        <button type="button" className="pdf-import-primary" onClick={controller.requestClose}>
          Done
        </button>
      </footer>
    );
  if (state.step === "error")
    return (
      <footer className="pdf-import-footer">
        <span />
        <div className="pdf-import-buttons">
          {state.canRetry && (
            <button type="button" onClick={controller.retry}>
              Back
            </button>
          )}
          <button type="button" className="pdf-import-primary" onClick={controller.requestClose}>
            OK
          </button>
        </div>
      </footer>
    );
  const ready = state.jobId !== null && (newDocument || target?.viewerReady === true);
  return (
    <footer className="pdf-import-footer">
      <div className="pdf-import-pipeline">{state.jobId && <Pipeline controller={controller} newDocument={newDocument} />}</div>
      <div className="pdf-import-buttons">
        <button
          type="button"
          className="pdf-import-icon-button"
          aria-label="Import PDF documentation"
          title="Import PDF documentation"
          onClick={() => void appInvoke("open_documentation_window_command", { documentationType: "ImportingNewPdf" })}
        >
          <HelpIcon />
        </button>
        <button type="button" onClick={controller.requestClose}>
          Cancel
        </button>
        <button type="button" className="pdf-import-primary" disabled={!ready} onClick={() => void controller.confirm()}>
          {newDocument ? "Create Document" : "Confirm Import"}
        </button>
      </div>
    </footer>
  );
}

function Pipeline({ controller, newDocument }: { controller: PdfImportController; newDocument: boolean }) {
  const { state } = controller;
  const steps: { key: string; tip: string; icon: ReactNode }[] = [
    { key: "file", tip: "The selected file", icon: <FileIcon /> },
  ];
  if (isPdfName(state.fileName) && state.optimizationMessage)
    steps.push({ key: "optimize", tip: "Optimization pass - Reduces PDF file size for performance", icon: <ImageIcon /> });
  if (!newDocument && effectiveMigrate(state))
    steps.push({
      key: "match",
      tip: "Cue matching — migrates cue positions to the nearest text in the new PDF",
      icon: <MatchIcon />,
    });
  steps.push(
    newDocument
      ? { key: "new", tip: "Creates a new document from the processed PDF", icon: <NewDocumentIcon /> }
      : { key: "import", tip: "Imports the processed PDF into the current document", icon: <NewDocumentIcon /> },
  );
  return (
    <ol className="pdf-import-steps" aria-label="Import steps">
      {steps.map((step, index) => (
        <li key={step.key} title={step.tip} aria-label={step.tip}>
          {index > 0 && <ChevronIcon />}
          {step.icon}
        </li>
      ))}
    </ol>
  );
}

function CancelConfirmation({ controller }: { controller: PdfImportController }) {
  const confirmButton = useRef<HTMLButtonElement>(null);
  useEffect(() => confirmButton.current?.focus(), []);
  useEffect(() => {
    const onKey = (event: globalThis.KeyboardEvent) => {
      if (event.key !== "Enter") return;
      const focused = document.activeElement as HTMLElement | null;
      const typing =
        focused && (focused.tagName === "BUTTON" || focused.tagName === "INPUT" || focused.tagName === "TEXTAREA" || focused.isContentEditable);
      if (typing) return;
      event.preventDefault();
      controller.cancelImport();
    };
    // Heard before a document page's modal slot keeps the key from the page.
    window.addEventListener("keydown", onKey, true);
    return () => window.removeEventListener("keydown", onKey, true);
  }, [controller]);
  return (
    <div className="pdf-import-confirm" role="alertdialog" aria-modal="true" aria-labelledby="pdf-import-confirm-title">
      <div className="pdf-import-confirm-card">
        <h3 id="pdf-import-confirm-title">Cancel import?</h3>
        <p>PDF Import process will be stopped</p>
        <div className="pdf-import-buttons">
          <button type="button" onClick={controller.keepImporting}>
            Keep importing
          </button>
          <button type="button" className="pdf-import-danger" ref={confirmButton} onClick={controller.cancelImport}>
            Cancel import
          </button>
        </div>
      </div>
    </div>
  );
}

// The PDF viewer's own annotation history as the unified history sees it:
// its edits are numbered there, its undo and redo are run here, and a
// failing one drops the viewer's history rather than leaving it half done.
import type { MarkEditedNotifier } from "./mark_edited";
import type { UnifiedEditHistory } from "./unified_history";

export interface PdfViewerHistory {
  undo(): unknown;
  redo(): unknown;
  canUndo(): boolean;
  canRedo(): boolean;
  // Forget every recorded edit.
  dropHistory(): void;
}

export class PdfEditTracker {
  private viewer: PdfViewerHistory | undefined;
  private running = 0;
  private settling = false;

  constructor(
    private readonly history: UnifiedEditHistory,
    private readonly markEdited: MarkEditedNotifier,
  ) {}

  // A new viewer instance starts with empty stacks.
  attachViewer(viewer: PdfViewerHistory | undefined): void {
    this.viewer = viewer;
    this.history.resetPdf();
  }

  // True from the start of a PDF undo or redo until one timer tick after the last one finished.
  operationInProgress(): boolean {
    return this.running > 0 || this.settling;
  }

  recordEdit(type: string, overwrite = false): void {
    if (this.operationInProgress()) return;
    this.markEdited.notify();
    this.history.pdfEdited(type, overwrite);
  }

  cleaned(type: string): void {
    this.history.pdfCleaned(type);
  }

  canUndo(): boolean {
    return this.viewer?.canUndo() ?? false;
  }

  canRedo(): boolean {
    return this.viewer?.canRedo() ?? false;
  }

  undo(): Promise<void> {
    return this.run("undo");
  }

  redo(): Promise<void> {
    return this.run("redo");
  }

  private async run(direction: "undo" | "redo"): Promise<void> {
    const viewer = this.viewer;
    if (!viewer) return;
    this.running++;
    try {
      await viewer[direction]();
      if (direction === "undo") this.history.pdfUndone();
      else this.history.pdfRedone();
      this.markEdited.notify();
    } catch {
      // The viewer's stack no longer matches ours: start both afresh.
      try {
        viewer.dropHistory();
      } catch {
        // nothing more to drop
      }
      this.history.resetPdf();
    } finally {
      this.running--;
      if (this.running === 0) {
        this.settling = true;
        setTimeout(() => {
          if (this.running === 0) this.settling = false;
        }, 0);
      }
    }
  }
}

// Orders the show history's undo steps ("app") against the PDF viewer's
// annotation edits ("pdf") with one counter, so that undo and redo go to
// whichever side holds the newest step.
import type { UndoStackKind } from "../crdt_port";

export type EditSide = "app" | "pdf";

// Show steps that start within this time of the newest app entry join it.
export const APP_MERGE_INTERVAL_MS = 1000;

interface AppEntry {
  number: number;
  startedAt: number;
}

interface PdfEntry {
  number: number;
  type: string;
}

export class UnifiedEditHistory {
  private counter = 0;
  private appStack: AppEntry[] = [];
  private appRedo: number[] = [];
  private currentApp = 0;
  private lastWasAppRedo = false;
  private pdfStack: PdfEntry[] = [];
  private pdfRedo: PdfEntry[] = [];
  private readonly listeners = new Set<() => void>();

  constructor(private readonly now: () => number = Date.now) {}

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }

  // The show history pushed a step; answers the value stored with it.
  showStepPushed(kind: UndoStackKind): number | undefined {
    if (kind === "redo") {
      if (this.currentApp !== 0) this.appRedo.push(this.currentApp);
      this.changed();
      return undefined;
    }
    if (this.lastWasAppRedo) {
      this.lastWasAppRedo = false;
      this.appStack.push({ number: this.currentApp, startedAt: 0 });
      this.changed();
      return this.currentApp;
    }
    this.appRedo = [];
    const newest = this.appStack.at(-1);
    const number = ++this.counter;
    const time = this.now();
    if (newest && time - newest.startedAt < APP_MERGE_INTERVAL_MS) newest.number = number;
    else this.appStack.push({ number, startedAt: time });
    this.changed();
    return number;
  }

  // The show history popped a step to undo or redo it.
  showStepPopped(kind: UndoStackKind): void {
    if (kind === "undo") {
      this.currentApp = this.appStack.pop()?.number ?? 0;
    } else {
      this.currentApp = this.appRedo.pop() ?? 0;
      this.lastWasAppRedo = true;
    }
    this.changed();
  }

  // The viewer recorded an edit; `overwrite` renumbers the newest entry of the same type.
  pdfEdited(type: string, overwrite: boolean): void {
    const number = ++this.counter;
    const newest = this.pdfStack.at(-1);
    if (overwrite && newest?.type === type) {
      newest.number = number;
    } else {
      this.pdfStack.push({ number, type });
      this.pdfRedo = [];
    }
    this.changed();
  }

  // The viewer dropped its trailing entries of one type.
  pdfCleaned(type: string): void {
    while (this.pdfStack.at(-1)?.type === type) this.pdfStack.pop();
    this.changed();
  }

  pdfUndone(): void {
    const entry = this.pdfStack.pop();
    if (entry) this.pdfRedo.push(entry);
    this.changed();
  }

  pdfRedone(): void {
    const entry = this.pdfRedo.pop();
    if (entry) this.pdfStack.push(entry);
    this.changed();
  }

  resetPdf(): void {
    this.pdfStack = [];
    this.pdfRedo = [];
    this.changed();
  }

  clear(): void {
    this.appStack = [];
    this.appRedo = [];
    this.currentApp = 0;
    this.lastWasAppRedo = false;
    this.resetPdf();
  }

  undoTarget(): EditSide | undefined {
    const pdf = this.pdfStack.at(-1);
    const app = this.appStack.at(-1);
    if (pdf && (!app || pdf.number > app.number)) return "pdf";
    if (app) return "app";
    return undefined;
  }

  redoTarget(): EditSide | undefined {
    const app = this.appRedo.at(-1);
    const pdf = this.pdfRedo.at(-1);
    if (app !== undefined && (!pdf || app < pdf.number)) return "app";
    if (pdf) return "pdf";
    return undefined;
  }

  hasPdfUndo(): boolean {
    return this.pdfStack.length > 0;
  }

  hasPdfRedo(): boolean {
    return this.pdfRedo.length > 0;
  }

  private changed(): void {
    for (const listener of [...this.listeners]) listener();
  }
}

// The page's replica of one show: the show and session documents with their
// mirrors, the two undo histories and the unified app/PDF history, the
// current user, and the generation that the core uses to drop what an
// earlier run of the page still had on its way.
import { DEFAULT_USER_KEY, Origin } from "./constants";
import type { ReplicaCrdt, ReplicaDoc, ReplicaVersion, Unsubscribe } from "./crdt_port";
import { csvExportDefaults, pdfExportDefaults } from "./export_settings";
import { MarkEditedNotifier } from "./history/mark_edited";
import { PdfEditTracker } from "./history/pdf_history";
import { SessionHistory, ShowHistory } from "./history/undo_histories";
import { UnifiedEditHistory, type EditSide } from "./history/unified_history";
import { isObject } from "./json";
import { StateMirror, type Change } from "./mirror/state_mirror";
import { sessionSchema } from "./session_schema";
import { applySessionTransform, hasSelectionEntries } from "./session_transforms";
import type { SharedLibrary } from "./shared_library";
import { showSchema } from "./show_schema";
import type {
  CsvExportSettings,
  DocKind,
  PdfExportSettings,
  SessionState,
  ShowState,
  UserSettings,
  WidgetInstance,
} from "./types";
import { activeUserKey, defaultUserSettings, normalizeUserSettings, pageDefaultWidgets } from "./user_settings";

export type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

export interface ReplicaLogger {
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

export interface ReplicaOptions {
  crdt: ReplicaCrdt;
  shared: () => SharedLibrary;
  // The page's command wrapper: never rejects, answers null after a failure.
  invoke: Invoke;
  logger: ReplicaLogger;
  now?: () => number;
}

// One document with the mirror and the undo history made over it.
interface KindDocument<S extends Record<string, unknown>, H extends ShowHistory | SessionHistory> {
  doc: ReplicaDoc;
  mirror: StateMirror<S>;
  history: H;
  unwatch: Unsubscribe;
}

interface Documents {
  show: KindDocument<ShowState, ShowHistory>;
  session: KindDocument<SessionState, SessionHistory>;
}

function trimmedName(value: unknown): string | null {
  if (typeof value !== "string") return null;
  const trimmed = value.trim();
  return trimmed === "" ? null : trimmed;
}

export class DocumentReplica {
  readonly undoJournal: UnifiedEditHistory;
  readonly markEdited: MarkEditedNotifier;
  readonly pdf: PdfEditTracker;
  private docs: Documents;
  private gen = 0;
  private user: string | null = null;
  private writable = false;
  private executing: readonly string[] = [];
  private readonly defaultFailures = new Set<string>();
  private readonly showListeners = new Set<() => void>();
  private readonly sessionListeners = new Set<() => void>();
  private readonly userListeners = new Set<() => void>();
  private showRead: { state: ShowState; user: string | null; value: ShowState } | undefined;
  private sessionRead: { state: SessionState; key: string; value: SessionState } | undefined;

  constructor(private readonly options: ReplicaOptions) {
    this.undoJournal = new UnifiedEditHistory(options.now);
    this.markEdited = new MarkEditedNotifier(() => void options.invoke("mark_document_edited_command"));
    this.pdf = new PdfEditTracker(this.undoJournal, this.markEdited);
    this.docs = this.createDocuments();
  }

  get generation(): number {
    return this.gen;
  }

  get shared(): SharedLibrary {
    return this.options.shared();
  }

  // The library the documents come from.
  get crdt(): ReplicaCrdt {
    return this.options.crdt;
  }

  // Throws for bytes that are not a version vector.
  decodeVersionVector(bytes: Uint8Array): ReplicaVersion {
    return this.options.crdt.decodeVersionVector(bytes);
  }

  doc(kind: DocKind): ReplicaDoc {
    return kind === "show" ? this.docs.show.doc : this.docs.session.doc;
  }

  // New documents, histories and mirrors; an empty unified history; the next generation.
  reset(): void {
    const old = this.docs;
    this.docs = this.createDocuments();
    this.undoJournal.clear();
    this.executing = [];
    this.writable = false;
    this.gen += 1;
    this.disposeDocument(old.show);
    this.disposeDocument(old.session);
    this.notify(this.showListeners);
    this.notify(this.sessionListeners);
  }

  // Puts `doc` (made from the core's snapshot and checked) in place of the
  // document of `kind`, with a new mirror and undo history; the old ones go.
  adoptDocument(kind: DocKind, doc: ReplicaDoc): void {
    if (kind === "show") {
      const old = this.docs.show;
      this.docs.show = this.createShow(doc);
      this.disposeDocument(old);
      this.notify(this.showListeners);
    } else {
      const old = this.docs.session;
      this.docs.session = this.createSession(doc);
      this.disposeDocument(old);
      this.notify(this.sessionListeners);
    }
  }

  // Writes are refused until the core's snapshots are in (or the page runs without the core).
  enableWrites(): void {
    this.writable = true;
  }

  get writesEnabled(): boolean {
    return this.writable;
  }

  // ---- show ----

  readShow(): ShowState {
    const state = this.docs.show.mirror.getState();
    const cached = this.showRead;
    if (cached && cached.state === state && cached.user === this.user) return cached.value;
    const value = this.normalizedForRead(state);
    this.showRead = { state, user: this.user, value };
    return value;
  }

  writeShow(change: Change<ShowState>, origin?: string): void {
    if (!this.allowWrite("show")) return;
    this.docs.show.mirror.write((draft) => {
      this.normalizeShowDraft(draft);
      return change(draft);
    }, origin);
  }

  // One key of the root map "settings", outside the undo history.
  setShowSetting(key: string, value: unknown): void {
    this.writeShow((draft) => {
      (draft.settings as Record<string, unknown>)[key] = value;
    }, Origin.setting(key));
  }

  // Stores the active user's entry that reads only pretend to have.
  ensureActiveUserSettings(): void {
    this.writeShow(() => undefined, Origin.ensureActiveUser);
  }

  subscribeShow(listener: () => void): Unsubscribe {
    this.showListeners.add(listener);
    return () => this.showListeners.delete(listener);
  }

  activeUserKey(): string {
    return activeUserKey(this.user, this.readShow());
  }

  // ---- session ----

  readSession(): SessionState {
    const state = this.docs.session.mirror.getState();
    const key = this.pageUserKey();
    const cached = this.sessionRead;
    if (cached && cached.state === state && cached.key === key) return cached.value;
    let value = state;
    if (!hasSelectionEntries(state, key)) {
      value = structuredClone(state);
      try {
        applySessionTransform(this.shared, value, "ensureActiveSessionSelections", [key]);
      } catch (error) {
        this.options.logger.warn("Could not complete the session's selections:", error);
        value = state;
      }
    }
    this.sessionRead = { state, key, value };
    return value;
  }

  writeSession(change: Change<SessionState>, origin: string = Origin.sessionState): void {
    if (!this.allowWrite("session")) return;
    const key = this.pageUserKey();
    this.docs.session.mirror.write((draft) => {
      if (!hasSelectionEntries(draft, key)) {
        applySessionTransform(this.shared, draft, "ensureActiveSessionSelections", [key]);
      }
      return change(draft);
    }, origin);
  }

  // Applies one named session transform of the shared library as a session write.
  transformSession(name: string, args: unknown[], origin?: string): void {
    this.writeSession((draft) => applySessionTransform(this.shared, draft, name, args), origin);
  }

  // Runs `change` on a copy of the session now, where it may throw, and
  // answers the write of its result: an action that changes the show as well
  // makes every check that can fail before it writes either document.
  prepareSessionWrite(change: Change<SessionState>, origin: string = Origin.sessionState): () => void {
    const key = this.pageUserKey();
    const copy = structuredClone(this.docs.session.mirror.getState());
    if (!hasSelectionEntries(copy, key)) {
      applySessionTransform(this.shared, copy, "ensureActiveSessionSelections", [key]);
    }
    const result = change(copy) ?? copy;
    return () => {
      if (this.allowWrite("session")) this.docs.session.mirror.write(() => structuredClone(result), origin);
    };
  }

  subscribeSession(listener: () => void): Unsubscribe {
    this.sessionListeners.add(listener);
    return () => this.sessionListeners.delete(listener);
  }

  // While `run` writes, session steps store these cue ids (the GO action's completed cues).
  withExecutingCues<T>(ids: readonly string[], run: () => T): T {
    const before = this.executing;
    this.executing = [...ids];
    try {
      return run();
    } finally {
      this.executing = before;
    }
  }

  // ---- user ----

  username(): string | null {
    return this.user;
  }

  // The effective user name, or "__default__" when there is none.
  pageUserKey(): string {
    return this.user ?? DEFAULT_USER_KEY;
  }

  subscribeUser(listener: () => void): Unsubscribe {
    this.userListeners.add(listener);
    return () => this.userListeners.delete(listener);
  }

  async loadUsername(): Promise<void> {
    this.setLocalUsername(trimmedName(await this.options.invoke("get_effective_username_command")));
  }

  async setUsername(name: string | null): Promise<void> {
    const answer = await this.options.invoke("set_username_command", { username: trimmedName(name) });
    this.setLocalUsername(trimmedName(answer));
  }

  private setLocalUsername(name: string | null): void {
    if (name === this.user) return;
    this.user = name;
    this.notify(this.userListeners);
    this.notify(this.showListeners);
    this.notify(this.sessionListeners);
  }

  // ---- undo ----

  get showHistory(): ShowHistory {
    return this.docs.show.history;
  }

  get sessionUndoManager(): SessionHistory {
    return this.docs.session.history;
  }

  undoTarget(): EditSide | undefined {
    return this.undoJournal.undoTarget();
  }

  redoTarget(): EditSide | undefined {
    return this.undoJournal.redoTarget();
  }

  // The menu's undo: the PDF side when it holds the newest step (or the show history has none).
  async undo(): Promise<void> {
    const target = this.undoJournal.undoTarget();
    if (target === "pdf" || (target === "app" && !this.showHistory.canUndo() && this.pdf.canUndo())) {
      await this.pdf.undo();
    } else {
      this.showHistory.undo();
    }
  }

  async redo(): Promise<void> {
    const target = this.undoJournal.redoTarget();
    if (target === "pdf" || (target === "app" && !this.showHistory.canRedo() && this.pdf.canRedo())) {
      await this.pdf.redo();
    } else {
      this.showHistory.redo();
    }
  }

  // ---- defaults ----

  // A new user's entry: the shared library's default widgets and export settings.
  defaultUserSettings(): UserSettings {
    return defaultUserSettings({
      widgets: () => this.libraryDefault<WidgetInstance[]>((lib) => lib.defaultWidgets(), pageDefaultWidgets),
      pdfExport: () => this.pdfExportDefaults(),
      csvExport: () => this.csvExportDefaults(),
    });
  }

  pdfExportDefaults(): PdfExportSettings {
    return pdfExportDefaults(this.libraryDefault((lib) => lib.defaultPdfExportSettings(), () => null));
  }

  csvExportDefaults(): CsvExportSettings {
    return csvExportDefaults(this.libraryDefault((lib) => lib.defaultCsvExportSettings(), () => null));
  }

  // The per-user normalisation for the current user, on a draft of the show.
  normalizeShowDraft(draft: ShowState): string {
    return normalizeUserSettings(draft, this.user, () => this.defaultUserSettings());
  }

  private libraryDefault<T>(ask: (lib: SharedLibrary) => T, fallback: () => T): T {
    try {
      return ask(this.shared);
    } catch (error) {
      // Once per page and cause: reads may ask for defaults often.
      const text = String(error);
      if (!this.defaultFailures.has(text)) {
        this.defaultFailures.add(text);
        this.options.logger.warn("Using the page's own defaults:", error);
      }
      return fallback();
    }
  }

  private normalizedForRead(state: ShowState): ShowState {
    const entries = state.userSettingsByUsername;
    const key = activeUserKey(this.user, state);
    const settings = state.settings as unknown;
    const complete =
      isObject(state.root) &&
      state.root.defaultUsername !== undefined &&
      isObject(entries) &&
      isObject(entries[key]) &&
      isObject(entries[key].viewSettings) &&
      isObject(settings) &&
      Array.isArray(settings.disabledWarningTypes);
    if (complete) return state;
    const copy = {
      ...state,
      root: isObject(state.root) ? { ...state.root } : state.root,
      userSettingsByUsername: isObject(entries) ? { ...entries } : entries,
      settings: isObject(settings) ? { ...settings } : settings,
    } as ShowState;
    this.normalizeShowDraft(copy);
    return copy;
  }

  private allowWrite(kind: DocKind): boolean {
    if (this.writable) return true;
    this.options.logger.warn(`Ignoring a ${kind} change made before the document finished loading`);
    return false;
  }

  private notify(listeners: Set<() => void>): void {
    for (const listener of [...listeners]) listener();
  }

  private createDocuments(): Documents {
    return { show: this.createShow(), session: this.createSession() };
  }

  private createShow(doc = this.options.crdt.newDoc()): KindDocument<ShowState, ShowHistory> {
    const mirror = new StateMirror<ShowState>(doc, showSchema);
    return {
      doc,
      mirror,
      history: new ShowHistory(this.options.crdt, doc, this.undoJournal),
      unwatch: mirror.subscribe(() => this.notify(this.showListeners)),
    };
  }

  private createSession(doc = this.options.crdt.newDoc()): KindDocument<SessionState, SessionHistory> {
    const mirror = new StateMirror<SessionState>(doc, sessionSchema);
    return {
      doc,
      mirror,
      history: new SessionHistory(this.options.crdt, doc, () => this.executing),
      unwatch: mirror.subscribe(() => this.notify(this.sessionListeners)),
    };
  }

  private disposeDocument<S extends Record<string, unknown>>(part: KindDocument<S, ShowHistory | SessionHistory>): void {
    part.unwatch();
    part.mirror.dispose();
    part.history.dispose();
    part.doc.dispose();
  }
}

// Every event name a page may listen to or send, with its payload type.
// `appEventCatalogue` is the one list of the core's catalogue events, in the
// core's order; the streams and the window events sit beside it.
import type {
  CollaborationRole,
  CrdtUpdatePayload,
  DownloadProgress,
  FoundCollabServer,
  OscLogEntry,
  OscSendLogEntry,
  OscUiBehavior,
  PdfContentThemePreference,
  PdfMigrationProgressPayload,
  PdfOptimizationProgress,
  RecentFile,
  SaveSuccessPayload,
  UserThemePreference,
} from "../payloads";

// Stands for a payload type in the list below; the values themselves are unused.
const payload = <T>() => undefined as T;

export const appEventCatalogue = {
  GotoCue: payload<null>(),
  Undo: payload<null>(),
  Redo: payload<null>(),
  ZoomIn: payload<null>(),
  ZoomOut: payload<null>(),
  SaveShowFile: payload<null>(),
  SaveAsShowFile: payload<null>(),
  ExportPdf: payload<null>(),
  SelectAll: payload<null>(),
  ClearCueSelection: payload<null>(),
  ExportTable: payload<null>(),
  OpenPreferences: payload<null>(),
  OpenFind: payload<null>(),
  OpenRenumberCues: payload<null>(),
  OpenRenumberCuesInCategory: payload<string>(),
  EditPerformanceLayout: payload<null>(),
  ToggleEditPerformanceMode: payload<null>(),
  OpenAboutShowFile: payload<null>(),
  MergeShowFile: payload<null>(),
  AddCue: payload<string>(),
  PdfOptimizationProgress: payload<PdfOptimizationProgress>(),
  PdfMigrationProgress: payload<PdfMigrationProgressPayload>(),
  OpenPdfImport: payload<null | { path?: string; newDocumentDirectory?: string }>(),
  ThemeChange: payload<UserThemePreference>(),
  PdfContentThemeChange: payload<PdfContentThemePreference>(),
  ServerStatusUpdate: payload<boolean>(),
  Message: payload<string>(),
  SaveSuccess: payload<SaveSuccessPayload>(),
  OpenedFile: payload<null>(),
  SuccessMessage: payload<string>(),
  FailureMessage: payload<string>(),
  DeletedFile: payload<string>(),
  SaveFailure: payload<string>(),
  OpenFailure: payload<string>(),
  OpenDocumentation: payload<string>(),
  GetDocumentationWindowType: payload<null>(),
  ExternalPdfCommand: payload<{ command: string; [key: string]: unknown }>(),
  WindowTitleChange: payload<string>(),
  DownloadProgress: payload<DownloadProgress>(),
  DownloadFinish: payload<null>(),
  CollabServerSocketChange: payload<string | null>(),
  CollaborationClientCountChange: payload<number>(),
  CollaborationRoleChange: payload<CollaborationRole>(),
  CollaborationPresenceChange: payload<string[]>(),
  RecentFilesChange: payload<RecentFile[]>(),
  MobileDocumentClosed: payload<null>(),
  LoadFile: payload<null>(),
};

export type AppEventPayloads = typeof appEventCatalogue;
export type AppEvent = keyof AppEventPayloads;
export const APP_EVENTS = Object.keys(appEventCatalogue) as AppEvent[];

// The five streams outside the catalogue; "crdt_update_" carries the document number.
export interface StreamPayloads {
  osc_log_message: OscLogEntry[];
  osc_send_log_message: OscSendLogEntry[];
  osc_ui_behavior: OscUiBehavior;
  found_collab_server: FoundCollabServer;
  [crdtUpdate: `crdt_update_${number}`]: CrdtUpdatePayload;
}

export function crdtUpdateEvent(documentNumber: number): `crdt_update_${number}` {
  return `crdt_update_${documentNumber}`;
}

// What the core tells a page about its own window (docs/bridge.md).
export interface WindowEventPayloads {
  "window:moved": null;
  "window:resized": null;
  "window:close-requested": null;
  "window:theme-changed": "light" | "dark";
}

export type EventPayloads = AppEventPayloads & StreamPayloads & WindowEventPayloads;
export type EventName = keyof EventPayloads & string;
export type PayloadOf<E extends EventName> = EventPayloads[E];

export function isAppEvent(name: string): name is AppEvent {
  return Object.hasOwn(appEventCatalogue, name);
}

// Records that travel between the core and the pages as command results,
// arguments and event payloads, as the pages see them (byte fields as Uint8Array).

// A window's label as a record (the shared library prints and parses it).
export type GlobalWindowLabel = "Welcome" | "Acknowledgements" | "Update" | "Documentation" | "MobileMain";
export type DocumentWindowType = "Pdf" | "Widgets" | "OscLog" | "OutgoingOscLog";
export type WindowLabelRecord =
  | { Global: GlobalWindowLabel }
  | { Document: { document_number: number; window_type: DocumentWindowType } };

export const USER_THEME_PREFERENCES = ["system", "light", "dark"] as const;
export type UserThemePreference = (typeof USER_THEME_PREFERENCES)[number];

export const PDF_CONTENT_THEME_PREFERENCES = ["light", "followAppTheme", "dark"] as const;
export type PdfContentThemePreference = (typeof PDF_CONTENT_THEME_PREFERENCES)[number];

export type RecentFileStatus = "exists" | "missing";
export interface RecentFile {
  path: string;
  status: RecentFileStatus;
}

export interface SaveSuccessPayload {
  filePath: string;
  fileName: string;
}

export interface PdfImportFileData {
  jobId: string;
  fileName: string;
  filePath: string | null;
}

export interface FileToLoadData {
  pdfData: Uint8Array;
  fileName: string;
  filePath: string | null;
}

export type CrdtDocKind = "show" | "session";
export type EventOrigin = "Backend" | { Frontend: WindowLabelRecord } | { External: string };

export interface CrdtUpdatePayload {
  origin: EventOrigin;
  docKind: CrdtDocKind;
  update: Uint8Array;
  vv: Uint8Array;
  protocolVersion: number;
}

export type CollaborationRole = "none" | "host" | "client";

export interface PdfOptimizationProgress {
  jobId: string;
  fileName: string;
  phase: string;
  completedImages: number;
  totalImages: number;
  source?: unknown;
}

export interface PdfMigrationProgressPayload {
  stage: "extracting" | "aligning" | "matching" | "done";
  progress: number;
  // The inspection id the migration runs under: every window hears every
  // migration's progress, and keeps only its own.
  jobId: string;
}

export interface DownloadProgress {
  progressedSize: number;
  totalSize: number | null;
}

export type OscMessageStatus = "success" | "ignored" | { error: string };

export interface OscLogEntry {
  message: string;
  sourceAddress: string;
  timestamp: number;
  status: OscMessageStatus;
}

export interface OscSendLogEntry {
  message: string;
  destination: string;
  timestamp: number;
  status: OscMessageStatus;
  errorMessage: string | null;
}

export interface FoundCollabServer {
  name: string;
  ip: string;
  port: number;
}

export interface OscUiBehavior {
  behavior: string;
  [key: string]: unknown;
}

// A document window's geometry in logical pixels and whether it is open.
export interface DocumentWindowState {
  x: number;
  y: number;
  width: number;
  height: number;
  isOpen: boolean;
}

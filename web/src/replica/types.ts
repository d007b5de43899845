// The show and session documents as the page's mirrors present them: the
// show-file records of ../common/file_struct, opened up where a document may
// hold members this page does not name (hence the index signatures) and
// loosened where a peer's value is repaired rather than trusted.
import type {
  CsvColumn,
  CsvExportSettings,
  CsvVisbilityOption,
  CueCategory as CueCategoryRecord,
  CueCategorySettings as CueCategorySettingsRecord,
  CueCategoryVisibility,
  CueExtensionData,
  CueState,
  CueLink,
  NetworkDestination as NetworkDestinationRecord,
  PageDestination,
  PagePoint,
  PdfExportSettings,
  ShowFileSettings,
  TimerDefinition as TimerDefinitionRecord,
  WidgetInstance as WidgetInstanceRecord,
} from "../common/file_struct";
import type { DocumentWindowState } from "../bridge/payloads";

export type { CsvColumn, CsvExportSettings, CueLink, PagePoint, PageDestination, PdfExportSettings };
export type CsvVisibility = CsvVisbilityOption;
export type CategoryVisibility = CueCategoryVisibility;
export type WindowState = DocumentWindowState;

type Open<T> = T & { [key: string]: unknown };
type KeysOfUnion<T> = T extends unknown ? keyof T : never;

export type ExtensionKind = KeysOfUnion<CueExtensionData>;
type ExtensionBody<K extends ExtensionKind> = Extract<CueExtensionData, Record<K, unknown>>[K];
export type FlagExtension = ExtensionBody<"flag">;
export type TimerExtension = ExtensionBody<"timer">;
export type OscExtension = ExtensionBody<"osc">;
export type ClockExtension = ExtensionBody<"clock">;

// One entry of a cue's extension list, by its kind.
export type CueExtension = Open<{ [K in ExtensionKind]?: ExtensionBody<K> }>;

export type Cue = Open<
  Omit<CueState, "cueDestination" | "cueExtensions" | "ignoredWarningTypes" | "cueNotes"> & {
    cueNotes: string | null;
    // Older documents carry it; the current record does not.
    pageNumber: unknown;
    // null, a PageDestination or a CueLink; anything else is repaired away.
    cueDestination: unknown;
    cueExtensions: CueExtension[];
    ignoredWarningTypes?: CueState["ignoredWarningTypes"];
  }
>;

export type CueCategorySettings = Open<CueCategorySettingsRecord>;
export type CueCategory = Open<Omit<CueCategoryRecord, "settings"> & { settings: CueCategorySettings }>;
export type NetworkDestination = Open<NetworkDestinationRecord>;
export type TimerDefinition = Open<TimerDefinitionRecord>;
export type ShowSettings = Open<
  Omit<ShowFileSettings, "networkDestinations" | "timers"> & {
    networkDestinations: NetworkDestination[];
    timers: TimerDefinition[];
  }
>;

// Widgets of other pages' kinds pass through untouched.
export type WidgetInstance = Omit<WidgetInstanceRecord, "widgetType"> & { widgetType: unknown; [key: string]: unknown };

export interface WidgetLayout {
  widgets: WidgetInstance[];
  [key: string]: unknown;
}

export type ShowViewMode = "editMode" | "performanceMode" | "customizeViewMode";

export interface ViewSettings {
  currentWindow: string;
  zoomLevel: number;
  tableViewOptions: { zoomLevel: number; columnWidths: Record<string, number>; [key: string]: unknown };
  documentWindowStates: Record<string, WindowState>;
  cueCategoryVisibility: Record<string, string>;
  showViewMode: string;
  [key: string]: unknown;
}

export type CsvFormat = CsvExportSettings["format"];

export interface UserSettings {
  viewSettings: ViewSettings;
  performanceLayout: WidgetLayout;
  widgetsWindowLayout: WidgetLayout;
  pdfExportSettings: PdfExportSettings;
  csvExportSettings: unknown;
  disableHorizontalSnapping: boolean;
  disableVerticalSnapping: boolean;
  performanceCueFollowMode: string;
  performanceCueJumpPosition: number;
  activeSettingsSection: string | null;
  [key: string]: unknown;
}

export interface ShowState {
  cues: Cue[];
  cueCategories: CueCategory[];
  settings: ShowSettings;
  userSettingsByUsername: Record<string, UserSettings>;
  root: { defaultUsername: string | null; [key: string]: unknown };
  [root: string]: unknown;
}

export type CueStandbyState = "ready" | "standby" | "complete";

export interface TimerRuntime {
  running: boolean;
  startTime: number;
  stashedTime: number;
}

export interface SessionState {
  selectedCuesEditByUsername: Record<string, string[]>;
  selectedCuesPerformanceByUsername: Record<string, string[]>;
  cueStandbyStates: Record<string, string>;
  root: { timers: Record<string, TimerRuntime>; [key: string]: unknown };
  [root: string]: unknown;
}

export type DocKind = "show" | "session";

// The show and session documents as the page's mirrors present them. Records
// marked open keep members this page does not name, hence the index signatures.

export interface PagePoint {
  x: number;
  y: number;
  page: number;
}

export interface PageDestination {
  pagePosition: PagePoint;
  highlightPosition: PagePoint | null;
}

export interface CueLink {
  cueId: string;
}

export type ExtensionKind = "flag" | "timer" | "osc" | "clock";

export interface FlagExtension {
  flagged: boolean;
  note: unknown;
}
export interface TimerExtension {
  command: string;
  displayTime: unknown;
  timerId: string;
}
export interface OscExtension {
  sendString: string;
  networkDestinationId: unknown;
}
export interface ClockExtension {
  displayTime: unknown;
}

export interface CueExtension {
  flag?: FlagExtension;
  timer?: TimerExtension;
  osc?: OscExtension;
  clock?: ClockExtension;
  [key: string]: unknown;
}

export interface Cue {
  id: string;
  cueNumber: string;
  cueCategory: string;
  cueDescription: string;
  cueNotes: unknown;
  pageNumber: unknown;
  // null, a PageDestination or a CueLink; anything else is repaired away.
  cueDestination: unknown;
  cueDestinationShape: string;
  cueDestinationStrikethrough: boolean;
  cuePosition: PagePoint;
  cueExtensions: CueExtension[];
  ignoredWarningTypes?: string[];
  [key: string]: unknown;
}

export interface CueCategorySettings {
  arrowsHidden: boolean;
  hidePageLabel: boolean;
  notesHidden: boolean;
  pageLabelNumber: boolean;
  pageLabelCategory: boolean;
  [key: string]: unknown;
}

export interface CueCategory {
  id: string;
  fullName: string;
  shortHand: string;
  color: string;
  settings: CueCategorySettings;
  defaultCueExtensions: string[];
  [key: string]: unknown;
}

export interface NetworkDestination {
  id: string;
  name: string;
  ipAddress: string | null;
  port: number | null;
  [key: string]: unknown;
}

export interface TimerDefinition {
  id: string;
  name: string;
  color: string;
  direction: string;
  startingAt: number;
  allowNegative: boolean;
  [key: string]: unknown;
}

export interface ShowSettings {
  cueScale: number;
  cueDestinationScale: number;
  independantNumbersForCueCategories: boolean;
  networkDestinations: NetworkDestination[];
  timers: TimerDefinition[];
  disabledWarningTypes: string[];
  [key: string]: unknown;
}

export interface WidgetInstance {
  id: string;
  widgetType: unknown;
  position: { x: number; y: number; horizontalAnchor: string; verticalAnchor: string };
  size: { width: number; height: number };
  [key: string]: unknown;
}

export interface WidgetLayout {
  widgets: WidgetInstance[];
  [key: string]: unknown;
}

export interface WindowState {
  x: number;
  y: number;
  width: number;
  height: number;
  isOpen: boolean;
}

export type CategoryVisibility = "visible" | "hidden" | "skipped";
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

export interface PdfExportSettings {
  printWithCues: string;
  includeOnlyVisibleCues: boolean;
  generateTitlePage: boolean;
}

export type CsvColumn = "cueNumber" | "category" | "notes" | "description" | "pageNumber";
export type CsvVisibility = "allCues" | "onlyVisibleCues";
export type CsvFormat = "standardTable" | "etcEos";

export interface CsvExportSettings {
  format: CsvFormat;
  standardTable: { selectedColumns: CsvColumn[]; visibilityOption: CsvVisibility };
  etcEos: { cueListNumber: string; visibilityOption: CsvVisibility };
}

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

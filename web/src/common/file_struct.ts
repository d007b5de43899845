// The show-file records as the pages see them (their JSON form), and the
// shared library's operations on them. The module answers {"ok": value} or
// {"error": text}; a failure here is thrown as an Error with that text.
import { callBinding, commonModule } from "./module";

export type Uuid = string;

export interface PagePoint {
  x: number;
  y: number;
  page: number;
}

export interface PageDestination {
  pagePosition: PagePoint;
  highlightPosition: PagePoint | null;
}

// A cue whose destination is another cue's.
export interface CueLink {
  cueId: Uuid;
}

export type CueDestination = PageDestination | CueLink;

export type TimerCommand = "start" | "pause" | "reset" | "record";

export type CueExtensionData =
  | { flag: { flagged: boolean; note: string | null } }
  | { timer: { command: TimerCommand; displayTime: number | null; timerId: Uuid } }
  | { osc: { sendString: string; networkDestinationId: Uuid | null } }
  | { clock: { displayTime: number | null } };

export type WarningType =
  | "duplicateCueNumber"
  | "unassignedOscDestination"
  | "cueNumberOutOfOrder"
  | "incompatibleLinkedCueExtensions"
  | "obscuredCue";

export interface CueState {
  id: Uuid;
  cueNumber: string;
  cueCategory: Uuid;
  cueNotes: string | null;
  cueDestination: CueDestination | null;
  cuePosition: PagePoint;
  cueDescription: string;
  cueExtensions: CueExtensionData[];
  ignoredWarningTypes: WarningType[];
  cueDestinationShape: "none" | "circle";
  cueDestinationStrikethrough: boolean;
}

export interface CueCategorySettings {
  arrowsHidden: boolean;
  hidePageLabel: boolean;
  notesHidden: boolean;
  pageLabelNumber: boolean;
  pageLabelCategory: boolean;
}

export interface CueCategory {
  id: Uuid;
  fullName: string;
  shortHand: string;
  color: string;
  settings: CueCategorySettings;
  defaultCueExtensions: string[];
}

export type CueCategoryVisibility = "visible" | "hidden" | "skipped";

// A built-in category in the numeric-id form the pages fill an empty list with.
export interface NumericCueCategory extends Omit<CueCategory, "id"> {
  id: number;
  visible: boolean;
}

export interface NetworkDestination {
  id: Uuid;
  name: string;
  ipAddress: string | null;
  port: number | null;
}

export interface TimerDefinition {
  id: Uuid;
  name: string;
  color: string;
  direction: "countUp" | "countDown";
  startingAt: number; // milliseconds
  allowNegative: boolean;
}

export interface ShowFileSettings {
  cueScale: number;
  cueDestinationScale: number;
  independantNumbersForCueCategories: boolean;
  networkDestinations: NetworkDestination[];
  timers: TimerDefinition[];
  disabledWarningTypes: WarningType[];
}

export type PlainWidgetKind =
  | "goButton"
  | "backButton"
  | "goButtonPair"
  | "digitalClock"
  | "nextPageButton"
  | "previousPageButton"
  | "pageButtonPair"
  | "lastCompleteCue"
  | "lastCompleteCuesList"
  | "nextUpcomingCue"
  | "nextUpcomingCuesList"
  | "flaggedCuesList"
  | "collaborationUsers"
  | "timerList";

export type WidgetType =
  | PlainWidgetKind
  | { stopwatch: { timerId: Uuid } }
  | { oscLog: { mode: "incoming" | "outgoing" } };

export interface WidgetInstance {
  id: string;
  widgetType: WidgetType;
  position: { horizontalAnchor: "left" | "right"; verticalAnchor: "top" | "bottom"; x: number; y: number };
  size: { width: number; height: number };
}

export type PrintCueOptions = "seperatePageOdd" | "pageLabelsOnly" | "seperatePageEven" | "none" | "landscapePages";

export interface PdfExportSettings {
  printWithCues: PrintCueOptions;
  includeOnlyVisibleCues: boolean;
  generateTitlePage: boolean;
}

export type CsvColumn = "cueNumber" | "category" | "notes" | "description" | "pageNumber";
export type CsvVisbilityOption = "allCues" | "onlyVisibleCues";

export interface CsvExportSettings {
  format: "standardTable" | "etcEos";
  standardTable: { selectedColumns: CsvColumn[]; visibilityOption: CsvVisbilityOption };
  etcEos: { cueListNumber: string; visibilityOption: CsvVisbilityOption };
}

type Binding = (...args: string[]) => string;

function call<T>(name: string, ...args: unknown[]): T {
  const fn = commonModule()[name];
  if (typeof fn !== "function") throw new Error(`The shared library has no operation ${name}`);
  const answer = callBinding<T>((fn as Binding)(...args.map((arg) => JSON.stringify(arg))));
  if (!answer.ok) throw new Error(answer.error);
  return answer.value;
}

export function getDefaultCueCategories(): NumericCueCategory[] {
  return call("get_default_cue_categories");
}

export function getDefaultCueCategorySettings(): CueCategorySettings {
  return call("get_default_cue_category_settings");
}

export function getDefaultWidgets(): WidgetInstance[] {
  return call("get_default_widgets");
}

export function getDefaultPdfExportSettings(): PdfExportSettings {
  return call("get_default_pdf_export_settings");
}

export function getDefaultCsvExportSettings(): CsvExportSettings {
  return call("get_default_csv_export_settings");
}

// Throws the reader's message when `cue` is not a cue of the current schema.
export function validateCueState(cue: unknown): void {
  call<null>("validate_cue_state", cue);
}

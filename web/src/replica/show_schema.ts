// The show document as the page reads it: its roots, the defaults readers
// see for missing members, and the state shown before the core's snapshot.
import { DEFAULT_DESTINATION_ID, DEFAULT_TIMER_ID, DEFAULT_USER_KEY } from "./constants";
import { PAGE_CSV_EXPORT_DEFAULTS, PAGE_PDF_EXPORT_DEFAULTS } from "./export_settings";
import { dict, list, record, value, type DocumentSchema } from "./mirror/schema";
import type { ShowSettings } from "./types";
import { defaultUserSettings, pageDefaultWidgets } from "./user_settings";

const point = record({ x: value(), y: value(), page: value() });

const extension = record({
  flag: record({ flagged: value(), note: value(null) }),
  timer: record({ command: value(), displayTime: value(null), timerId: value(DEFAULT_TIMER_ID) }),
  osc: record({ sendString: value(), networkDestinationId: value(null) }),
  clock: record({ displayTime: value(null) }),
});

export const cueSchema = record({
  id: value(),
  cueNumber: value(),
  cueCategory: value(),
  cueDescription: value(),
  cueNotes: value(null),
  pageNumber: value(null),
  cueDestination: value(null),
  cueDestinationShape: value("none"),
  cueDestinationStrikethrough: value(false),
  cuePosition: point,
  cueExtensions: { ...list(extension), default: [] },
});

const categorySchema = record({
  id: value(),
  fullName: value(),
  shortHand: value(),
  color: value(),
  settings: record({
    arrowsHidden: value(),
    hidePageLabel: value(),
    notesHidden: value(),
    pageLabelNumber: value(true),
    pageLabelCategory: value(true),
  }),
  defaultCueExtensions: list(value()),
});

const destinationSchema = record({ id: value(), name: value("Device 1"), ipAddress: value(null), port: value(null) });
const timerSchema = record({
  id: value(),
  name: value(),
  color: value(),
  direction: value("countUp"),
  startingAt: value(0),
  allowNegative: value(false),
});

const settingsSchema = record({
  cueScale: value(1),
  cueDestinationScale: value(1),
  independantNumbersForCueCategories: value(true),
  networkDestinations: { ...list(destinationSchema), default: [] },
  timers: { ...list(timerSchema), default: [] },
  disabledWarningTypes: { ...list(value()), default: [] },
});

const windowState = record({ x: value(0), y: value(0), width: value(0), height: value(0), isOpen: value(false) });
const layout = record({ widgets: { ...list(value()), default: [] } });

export const userSettingsSchema = record({
  viewSettings: record(
    {
      currentWindow: value("pdf"),
      zoomLevel: value(1),
      tableViewOptions: record({ zoomLevel: value(1), columnWidths: { ...dict(value()), default: {} } }, {}),
      documentWindowStates: { ...dict(windowState), default: {} },
      cueCategoryVisibility: { ...dict(value()), default: {} },
      showViewMode: value("editMode"),
    },
    {},
  ),
  performanceLayout: layout,
  widgetsWindowLayout: layout,
  pdfExportSettings: record(
    {
      printWithCues: value(PAGE_PDF_EXPORT_DEFAULTS.printWithCues),
      includeOnlyVisibleCues: value(true),
      generateTitlePage: value(true),
    },
    {},
  ),
  csvExportSettings: value(PAGE_CSV_EXPORT_DEFAULTS),
  disableHorizontalSnapping: value(false),
  disableVerticalSnapping: value(false),
  performanceCueFollowMode: value("alwaysFollow"),
  performanceCueJumpPosition: value(0),
  activeSettingsSection: value(null),
});

export function initialShowSettings(): ShowSettings {
  return {
    cueScale: 1,
    cueDestinationScale: 1,
    independantNumbersForCueCategories: true,
    networkDestinations: [{ id: DEFAULT_DESTINATION_ID, name: "Device 1", ipAddress: null, port: null }],
    timers: [
      {
        id: DEFAULT_TIMER_ID,
        name: "Show",
        color: "#7033FF",
        direction: "countUp",
        startingAt: 0,
        allowNegative: false,
      },
    ],
    disabledWarningTypes: [],
  };
}

const pageDefaults = {
  widgets: pageDefaultWidgets,
  pdfExport: () => ({ ...PAGE_PDF_EXPORT_DEFAULTS }),
  csvExport: () => structuredClone(PAGE_CSV_EXPORT_DEFAULTS),
};

export const showSchema: DocumentSchema = {
  cues: { container: "list", schema: list(cueSchema), initial: () => [] },
  cueCategories: { container: "list", schema: list(categorySchema), initial: () => [] },
  settings: { container: "map", schema: settingsSchema, initial: initialShowSettings },
  userSettingsByUsername: {
    container: "map",
    schema: dict(userSettingsSchema),
    initial: () => ({ [DEFAULT_USER_KEY]: defaultUserSettings(pageDefaults) }),
  },
  root: { container: "map", schema: record({ defaultUsername: value(null) }), initial: () => ({ defaultUsername: null }) },
};

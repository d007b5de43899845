// The named show actions, each one show write of the replica. Cue and
// category actions carry no origin, so the show history records them; the
// others carry an "exclude-undo:" origin naming their group and action.
import { DEFAULT_TIMER_ID, Origin } from "../constants";
import { randomUuid, type RandomUuid } from "../ids";
import { isFiniteNumber, isObject } from "../json";
import type { DocumentReplica } from "../replica";
import { createSessionActions } from "../session_actions";
import type { ShowRecord } from "../shared_library";
import type { ShowState } from "../types";
import { activeUserKey } from "../user_settings";
import * as categories from "./categories";
import * as extensions from "./cue_extensions";
import * as cues from "./cues";
import * as definitions from "./definitions";
import type { ActionEnv } from "./env";
import * as record from "./show_record";
import * as user from "./user_settings_actions";
import * as warnings from "./warnings";

type WithEnv<A extends unknown[]> = (draft: ShowState, env: ActionEnv, ...args: A) => unknown;
type Plain<A extends unknown[]> = (draft: ShowState, ...args: A) => unknown;

export function createShowActions(replica: DocumentReplica, newId: RandomUuid = randomUuid) {
  const session = createSessionActions(replica);

  const envFor = (draft: ShowState): ActionEnv => {
    const userKey = activeUserKey(replica.username(), draft);
    const zoom = draft.userSettingsByUsername[userKey]?.viewSettings?.zoomLevel;
    return {
      shared: replica.shared,
      newId,
      userKey,
      zoomLevel: isFiniteNumber(zoom) && zoom > 0 ? zoom : 1,
      defaultUserSettings: () => replica.defaultUserSettings(),
      pdfExportDefaults: () => replica.pdfExportDefaults(),
      csvExportDefaults: () => replica.csvExportDefaults(),
      normalize: (show) => void replica.normalizeShowDraft(show),
    };
  };

  const withEnv =
    <A extends unknown[]>(origin: string | undefined, action: WithEnv<A>) =>
    (...args: A): void =>
      replica.writeShow((draft) => void action(draft, envFor(draft), ...args), origin);
  const plain = <A extends unknown[]>(origin: string | undefined, action: Plain<A>) =>
    withEnv<A>(origin, (draft, _env, ...args) => action(draft, ...args));

  const undoable = <A extends unknown[]>(action: Plain<A>) => plain(undefined, action);
  const userSetting = <A extends unknown[]>(name: string, action: WithEnv<A>) => withEnv(Origin.userSettings(name), action);
  const timer = <A extends unknown[]>(name: string, action: Plain<A>) => plain(Origin.timer(name), action);
  const destination = <A extends unknown[]>(name: string, action: Plain<A>) =>
    plain(Origin.networkDestination(name), action);
  const warning = <A extends unknown[]>(name: string, action: Plain<A>) => plain(Origin.warning(name), action);

  return {
    // ---- cues (undoable) ----
    addNewCues: withEnv(undefined, cues.addNewCues),
    addNewCuesAndShiftPositions: withEnv(undefined, cues.addNewCuesAndShiftPositions),
    deleteCue: undoable((draft, id: string) => cues.deleteCues(draft, [id])),
    deleteCues: undoable(cues.deleteCues),
    updateCueNumber: undoable(cues.updateCueNumber),
    updateCueNote: undoable(cues.updateCueNote),
    updateCueDescription: undoable(cues.updateCueDescription),
    updateCueNumbers: undoable(cues.updateCueNumbers),
    updateCuePosition: undoable(cues.updateCuePosition),
    updateCueArrowPosition: undoable(cues.updateCueArrowPosition),
    updateCueDestination: undoable(cues.updateCueDestination),
    updateCueHighlightPosition: undoable(cues.updateCueHighlightPosition),
    updateCueDestinationAndHighlightPosition: undoable(cues.updateCueDestinationAndHighlightPosition),
    updateCueDestinationShape: undoable(cues.updateCueDestinationShape),
    cycleCueDestinationShape: undoable(cues.cycleCueDestinationShape),
    updateCueDestinationStrikethrough: undoable(cues.updateCueDestinationStrikethrough),
    toggleCueDestinationStrikethrough: undoable(cues.toggleCueDestinationStrikethrough),
    clearCueDestination: undoable(cues.clearCueDestination),
    migrateCuePositions: undoable(cues.migrateCuePositions),
    updateCuePositionsByDeltas: withEnv(undefined, cues.updateCuePositionsByDeltas),
    sanitizeCueGeometry: (fixes: Parameters<typeof cues.sanitizeCueGeometry>[1]) => {
      if (fixes.length > 0) plain(Origin.sanitizeGeometry, cues.sanitizeCueGeometry)(fixes);
    },
    setCueExtensionData: undoable(extensions.setCueExtensionData),
    setCueTimerId: undoable(extensions.setCueTimerId),
    setCueOscNetworkDestinationId: undoable(extensions.setCueOscNetworkDestinationId),
    addCueExtensionData: undoable(extensions.addCueExtensionData),
    removeCueExtensionData: undoable(extensions.removeCueExtensionData),
    moveCuesAfterPage: undoable(cues.moveCuesAfterPage),
    deleteCuesAfterPage: (lastPage: number) => {
      const forget = session.prepared.forgetCues(cues.cuesAfterPage(replica.readShow(), lastPage));
      undoable(cues.deleteCuesAfterPage)(lastPage);
      forget();
    },
    setCueScale: undoable((draft, scale: number) => void (draft.settings.cueScale = scale)),
    setCueDestinationScale: undoable((draft, scale: number) => void (draft.settings.cueDestinationScale = scale)),
    setIndependantNumbersForCueCategories: (on: boolean) =>
      replica.setShowSetting("independantNumbersForCueCategories", on),

    // ---- categories (undoable) ----
    updateCueCategoryName: undoable(categories.updateCueCategoryName),
    updateCueCategoryColor: undoable(categories.updateCueCategoryColor),
    updateCueCategorySettings: undoable(categories.updateCueCategorySettings),
    updateCueCategoryShortName: undoable(categories.updateCueCategoryShortName),
    addCueCategory: withEnv(undefined, categories.addCueCategory),
    setCueCategoryVisibility: userSetting("cueCategoryVisibility", categories.setCueCategoryVisibility),
    updateCueCategory: undoable((draft, cueId: string, categoryId: string) =>
      categories.updateCueCategories(draft, [cueId], categoryId),
    ),
    updateCueCategories: undoable(categories.updateCueCategories),
    deleteCueCategory: (id: string) => {
      const forget = session.prepared.forgetCues(categories.cuesOfCategory(replica.readShow(), id));
      undoable(categories.deleteCueCategory)(id);
      forget();
    },
    setCueCategoryExtension: undoable(categories.setCueCategoryExtension),
    moveCueCategoryPosition: undoable(categories.moveCueCategoryPosition),
    applyMerge: (merged: ShowRecord) => {
      const prune = session.prepared.pruneCueReferences(
        (Array.isArray(merged.cues) ? merged.cues : []).flatMap((cue) =>
          isObject(cue) && typeof cue.id === "string" ? [cue.id] : [],
        ),
      );
      withEnv(undefined, record.applyMerge)(merged);
      prune();
    },
    repairReferences: withEnv(Origin.referentialIntegrity, record.repairReferences),

    // ---- user settings (not undoable) ----
    claimDefaultUser: userSetting("claimDefaultUser", user.claimDefaultUser),
    loadUserSettings: userSetting("load", user.loadUserSettings),
    setCurrentWindow: userSetting("currentWindow", user.setCurrentWindow),
    setShowViewMode: userSetting("showViewMode", user.setShowViewMode),
    setPdfZoomLevel: userSetting("pdfZoomLevel", user.setPdfZoomLevel),
    setTableViewZoomLevel: userSetting("tableViewZoomLevel", user.setTableViewZoomLevel),
    setTableViewColumnWidths: userSetting("tableViewColumnWidths", user.setTableViewColumnWidths),
    setHorizontalSnappingDisabled: userSetting("horizontalSnapping", user.setHorizontalSnappingDisabled),
    setVerticalSnappingDisabled: userSetting("verticalSnapping", user.setVerticalSnappingDisabled),
    setPerformanceCueFollowMode: userSetting("performanceCueFollowMode", user.setPerformanceCueFollowMode),
    setPerformanceCueJumpPosition: userSetting("performanceCueJumpPosition", user.setPerformanceCueJumpPosition),
    setActiveSettingsSection: userSetting("activeSettingsSection", user.setActiveSettingsSection),
    setDocumentWindowState: userSetting("documentWindowStates", user.setDocumentWindowState),
    addWidget: userSetting("addWidget", user.addWidget),
    deleteWidget: userSetting("deleteWidget", user.deleteWidget),
    setWidgetPosition: userSetting("setWidgetPosition", user.setWidgetPosition),
    setWidgetSize: userSetting("setWidgetSize", user.setWidgetSize),
    resetWidgets: userSetting("resetWidgets", user.resetWidgets),
    setWidgetType: userSetting("setWidgetType", user.setWidgetType),
    bringWidgetToFront: userSetting("bringWidgetToFront", user.bringWidgetToFront),
    setPdfExportSettings: userSetting("pdfExportSettings", user.setPdfExportSettings),
    setPrintWithCues: userSetting("printWithCues", user.setPrintWithCues),
    setPdfExportIncludeOnlyVisibleCues: userSetting("pdfExportIncludeOnlyVisibleCues", user.setPdfExportIncludeOnlyVisibleCues),
    setPdfExportGenerateTitlePage: userSetting("pdfExportGenerateTitlePage", user.setPdfExportGenerateTitlePage),
    setCsvExportSettings: userSetting("csvExportSettings", user.setCsvExportSettings),
    setCsvExportVisibilityOption: userSetting("csvExportVisibilityOption", user.setCsvExportVisibilityOption),
    setCsvExportFormat: userSetting("csvExportFormat", user.setCsvExportFormat),
    setCsvExportCueListNumber: userSetting("csvExportCueListNumber", user.setCsvExportCueListNumber),
    setCsvExportSelectedColumns: userSetting("csvExportSelectedColumns", user.setCsvExportSelectedColumns),
    toggleCsvExportColumn: userSetting("toggleCsvExportColumn", user.toggleCsvExportColumn),

    // ---- timers and destinations (not undoable) ----
    addTimerDefinition: withEnv(Origin.timer("addTimerDefinition"), definitions.addTimerDefinition),
    updateTimerDefinition: timer("updateTimerDefinition", definitions.updateTimerDefinition),
    deleteTimerDefinition: (id: string) => {
      if (id === DEFAULT_TIMER_ID) return;
      const forgetRuntime = session.prepared.deleteTimerRuntime(id);
      timer("deleteTimerDefinition", definitions.deleteTimerDefinition)(id);
      forgetRuntime();
    },
    moveTimerDefinitionPosition: timer("moveTimerDefinitionPosition", definitions.moveTimerDefinitionPosition),
    addNetworkDestination: withEnv(Origin.networkDestination("addNetworkDestination"), definitions.addNetworkDestination),
    updateNetworkDestination: destination("updateNetworkDestination", definitions.updateNetworkDestination),
    deleteNetworkDestination: destination("deleteNetworkDestination", definitions.deleteNetworkDestination),
    moveNetworkDestinationPosition: destination("moveNetworkDestinationPosition", definitions.moveNetworkDestinationPosition),

    // ---- warnings (not undoable) ----
    ignore: warning("ignore", warnings.ignoreWarning),
    unignore: warning("unignore", warnings.unignoreWarning),
    setWarningTypeDisabled: warning("setWarningTypeDisabled", warnings.setWarningTypeDisabled),
  };
}

export type ShowActions = ReturnType<typeof createShowActions>;

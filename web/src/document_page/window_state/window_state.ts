// The page's window state: what the pointer is doing on the script (drawing
// an arrow, annotating, dragging cues), which boxes and editors are open,
// and the full-screen modal slot. Each rule is a pure function of the state.

export const FULLSCREEN_MODALS = [
  "none",
  "settings",
  "renumberCues",
  "renumberCuesInCategory",
  "exportTable",
  "printSettings",
  "importQlab",
  "pasteCues",
  "aboutShowFile",
  "merge",
  "resetShow",
  "pdfImport",
] as const;
export type FullscreenModal = (typeof FULLSCREEN_MODALS)[number];

export type PdfInteractionMode = "none" | "cueArrow" | "pdfAnnotation";

export interface DragOffset {
  x: number;
  y: number;
}

// What "Import PDF" was opened for: a file to load at once, or none.
export interface PdfImportRequest {
  path?: string;
}

export interface RenumberCategory {
  id: string;
  name: string;
}

export type TableDropInsertion =
  | { position: "start" | "end" }
  | { position: "before" | "after"; cueId: string }
  | null;

export interface WindowState {
  pdfInteractionMode: PdfInteractionMode;
  cueArrowFollowingCursor: string | null;
  cueArrowHoveredCueId: string | null;
  tempPageNumber: number | null;
  draggingCues: string[];
  offsetMap: Record<string, DragOffset>;
  draggingAddCue: string | null;
  tableDropInsertion: TableDropInsertion;
  addCueColumnOpen: boolean;
  autofocusCue: string | null;
  flagPopoverTrigger: string | null;
  warningPopoverTrigger: string | null;
  goToCuePopover: boolean;
  searchPopover: boolean;
  // Cues whose in-place editor is open.
  expandedCues: string[];

  currentFullscreenModal: FullscreenModal;
  fullscreenModalBusy: boolean;
  pendingFullscreenModal: FullscreenModal | null;
  activeSettingsSection: string | null;
  pasteCues: unknown[];
  pasteMissingTimerNames: string[];
  qlabPasteCues: unknown[];
  renumberStartNumber: string;
  renumberCategory: RenumberCategory | null;
  // The import dialog's opening, until the dialog has taken it.
  pdfImportRequest: PdfImportRequest | null;
  appBarSwipeDismissToken: number;
}

export const initialWindowState: WindowState = {
  pdfInteractionMode: "none",
  cueArrowFollowingCursor: null,
  cueArrowHoveredCueId: null,
  tempPageNumber: null,
  draggingCues: [],
  offsetMap: {},
  draggingAddCue: null,
  tableDropInsertion: null,
  addCueColumnOpen: false,
  autofocusCue: null,
  flagPopoverTrigger: null,
  warningPopoverTrigger: null,
  goToCuePopover: false,
  searchPopover: false,
  expandedCues: [],
  currentFullscreenModal: "none",
  fullscreenModalBusy: false,
  pendingFullscreenModal: null,
  activeSettingsSection: null,
  pasteCues: [],
  pasteMissingTimerNames: [],
  qlabPasteCues: [],
  renumberStartNumber: "1",
  renumberCategory: null,
  pdfImportRequest: null,
  appBarSwipeDismissToken: 0,
};

type Rule<A extends unknown[] = []> = (state: WindowState, ...args: A) => WindowState;

export const isModalOrPopoverOpen = (state: WindowState): boolean =>
  state.currentFullscreenModal !== "none" || state.goToCuePopover || state.searchPopover;

// Ends arrow drawing and annotation editing.
const endInteraction: Rule = (state) => ({
  ...state,
  pdfInteractionMode: "none",
  cueArrowFollowingCursor: null,
  cueArrowHoveredCueId: null,
  tempPageNumber: null,
});

// ---- interaction ----

export const startFollowingCursor: Rule<[string]> = (state, cueId) =>
  isModalOrPopoverOpen(state)
    ? state
    : { ...state, cueArrowFollowingCursor: cueId, cueArrowHoveredCueId: null, tempPageNumber: null, pdfInteractionMode: "cueArrow" };

export const stopFollowingCursor: Rule = (state) => ({
  ...state,
  cueArrowFollowingCursor: null,
  cueArrowHoveredCueId: null,
  tempPageNumber: null,
  pdfInteractionMode: state.pdfInteractionMode === "cueArrow" ? "none" : state.pdfInteractionMode,
});

export const setPdfAnnotationModeActive: Rule<[boolean]> = (state, active) => {
  if (!active) return state.pdfInteractionMode === "pdfAnnotation" ? { ...state, pdfInteractionMode: "none" } : state;
  return {
    ...endInteraction(state),
    pdfInteractionMode: isModalOrPopoverOpen(state) ? "none" : "pdfAnnotation",
  };
};

export const setCueArrowHoveredCueId: Rule<[string | null]> = (state, id) =>
  state.cueArrowHoveredCueId === id ? state : { ...state, cueArrowHoveredCueId: id };

export const setTempPageNumber: Rule<[number | null]> = (state, page) =>
  state.tempPageNumber === page ? state : { ...state, tempPageNumber: page };

export const setDraggingCues: Rule<[string[], Record<string, DragOffset>]> = (state, ids, offsetMap) => ({
  ...state,
  draggingCues: ids,
  offsetMap,
});

export const clearDraggingCues: Rule = (state) =>
  state.draggingCues.length === 0 ? state : { ...state, draggingCues: [], offsetMap: {} };

export const setDraggingAddCue: Rule<[string | null]> = (state, categoryId) =>
  categoryId === null
    ? { ...state, draggingAddCue: null, cueArrowHoveredCueId: null, tableDropInsertion: null }
    : { ...state, draggingAddCue: categoryId };

export const setTableDropInsertion: Rule<[TableDropInsertion]> = (state, insertion) =>
  JSON.stringify(state.tableDropInsertion) === JSON.stringify(insertion) ? state : { ...state, tableDropInsertion: insertion };

export const setAddCueColumnOpen: Rule<[boolean]> = (state, open) =>
  state.addCueColumnOpen === open ? state : { ...state, addCueColumnOpen: open };

export const setAutofocusCue: Rule<[string | null]> = (state, id) => ({ ...state, autofocusCue: id });

export const setFlagPopoverTrigger: Rule<[string | null]> = (state, id) => ({ ...state, flagPopoverTrigger: id });

export const setWarningPopoverTrigger: Rule<[string | null]> = (state, id) => ({ ...state, warningPopoverTrigger: id });

// ---- boxes ----

export const setGoToCuePopover: Rule<[boolean]> = (state, open) =>
  open ? { ...endInteraction(state), goToCuePopover: true, searchPopover: false } : { ...state, goToCuePopover: false };

export const setSearchPopover: Rule<[boolean]> = (state, open) =>
  open ? { ...endInteraction(state), searchPopover: true, goToCuePopover: false } : { ...state, searchPopover: false };

// ---- cue editors ----

export const expandCue: Rule<[string]> = (state, id) =>
  state.expandedCues.includes(id) ? state : { ...state, expandedCues: [...state.expandedCues, id] };

export const collapseCue: Rule<[string]> = (state, id) =>
  state.expandedCues.includes(id) ? { ...state, expandedCues: state.expandedCues.filter((open) => open !== id) } : state;

export const collapseAllCues: Rule = (state) => (state.expandedCues.length === 0 ? state : { ...state, expandedCues: [] });

// ---- the full-screen modal slot ----

export interface ModalInputs {
  settingsSection?: string | null;
  pasteCues?: unknown[];
  pasteMissingTimerNames?: string[];
  qlabPasteCues?: unknown[];
  renumberStartNumber?: string;
  renumberCategory?: RenumberCategory | null;
  pdfImportRequest?: PdfImportRequest | null;
}

export const setFullscreenModal: Rule<[FullscreenModal, ModalInputs?]> = (state, modal, inputs = {}) => {
  if (modal === "none") {
    if (state.fullscreenModalBusy) return state;
    return { ...state, currentFullscreenModal: "none", pendingFullscreenModal: null, activeSettingsSection: null };
  }
  if (state.fullscreenModalBusy && state.currentFullscreenModal !== "none" && state.currentFullscreenModal !== modal) {
    return { ...state, pendingFullscreenModal: modal };
  }
  const next: WindowState = {
    ...endInteraction(state),
    currentFullscreenModal: modal,
    pendingFullscreenModal: state.currentFullscreenModal !== modal ? null : state.pendingFullscreenModal,
    activeSettingsSection: modal === "settings" ? (inputs.settingsSection ?? null) : state.activeSettingsSection,
  };
  if (inputs.pasteCues !== undefined) next.pasteCues = inputs.pasteCues;
  if (inputs.pasteMissingTimerNames !== undefined) next.pasteMissingTimerNames = inputs.pasteMissingTimerNames;
  if (inputs.qlabPasteCues !== undefined) next.qlabPasteCues = inputs.qlabPasteCues;
  if (inputs.renumberStartNumber !== undefined) next.renumberStartNumber = inputs.renumberStartNumber;
  if (inputs.renumberCategory !== undefined) next.renumberCategory = inputs.renumberCategory;
  if (inputs.pdfImportRequest !== undefined) next.pdfImportRequest = inputs.pdfImportRequest;
  return next;
};

// Opens the modal, or closes it when it is the one shown.
export const toggleFullscreenModal: Rule<[FullscreenModal]> = (state, modal) =>
  setFullscreenModal(state, state.currentFullscreenModal === modal ? "none" : modal);

export const forceCloseFullscreenModal: Rule = (state) => {
  const next = state.pendingFullscreenModal ?? "none";
  return {
    ...endInteraction(state),
    currentFullscreenModal: next,
    pendingFullscreenModal: null,
    fullscreenModalBusy: false,
    activeSettingsSection: next === "settings" ? state.activeSettingsSection : null,
    renumberCategory: next === "renumberCuesInCategory" ? state.renumberCategory : null,
  };
};

export const setFullscreenModalBusy: Rule<[boolean]> = (state, busy) => {
  if (busy) return { ...state, fullscreenModalBusy: true };
  const pending = state.pendingFullscreenModal;
  const cleared = { ...state, fullscreenModalBusy: false };
  return pending === null ? cleared : setFullscreenModal({ ...cleared, pendingFullscreenModal: null }, pending);
};

export const takePdfImportRequest: Rule = (state) =>
  state.pdfImportRequest === null ? state : { ...state, pdfImportRequest: null };

export const clearPendingFullscreenModal: Rule = (state) =>
  state.pendingFullscreenModal === null ? state : { ...state, pendingFullscreenModal: null };

export const dismissAppBarPopups: Rule = (state) => ({ ...state, appBarSwipeDismissToken: state.appBarSwipeDismissToken + 1 });

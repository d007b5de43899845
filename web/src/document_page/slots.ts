// The places in the document page that other views fill: the table view
// beside the script view, the performance widget layer, the dialogs of the
// full-screen modal slot, and a few app-bar controls. A slot without a
// component shows nothing (and its switch or button is not offered). Here
// too is what the page hands the views it holds: its actions, and what a
// mode adds to it. The shell and the views import these from here, so none
// of them reaches into another for a type.
import { createContext, type ComponentType, type ReactNode } from "react";

import type { OscUiBehavior } from "../bridge/payloads";
import type { Cue } from "../replica/types";
import type { CueFocusField } from "./script_view/CueBody";
import type { FullscreenModal, ModalInputs } from "./window_state/window_state";

// The commands that take the show with the script's bytes: saving, and
// saving before hosting a collaboration.
export type SaveCommand = "save_showfile_command" | "save_as_showfile_command" | "save_and_start_collaboration_server_command";

// The document page's actions, one place for every way they are asked for
// (`shell/page_actions.ts` carries them out).
export interface PageActions {
  save(command?: SaveCommand): Promise<void>;
  undo(): Promise<void>;
  redo(): Promise<void>;
  setViewMode(mode: "editMode" | "performanceMode" | "customizeViewMode"): void;
  toggleEditPerformanceMode(): void;
  setCurrentWindow(window: "pdf" | "table"): void;
  openModal(modal: FullscreenModal, inputs?: ModalInputs): void;
  toggleModal(modal: FullscreenModal): void;
  openRenumberCues(): void;
  openRenumberCuesInCategory(categoryId: string): void;
  toggleGoToCue(): void;
  openFind(): void;
  closeBoxes(): void;
  selectAll(): void;
  clearSelection(): void;
  zoomIn(): void;
  zoomOut(): void;
  zoomTo(level: number): void;
  nextPage(steps?: number): void;
  previousPage(steps?: number): void;
  goToPage(page: number): void;
  scrollBy(dx: number, dy: number): void;
  scrollTo(x: number | null, y: number): void;
  // 1 when the cue exists (and the view went to it), 0 otherwise.
  goToCue(cueId: string, options?: { select?: boolean; closeBox?: boolean }): 0 | 1;
  cuesNamed(query: string): Cue[];
  goToCueByNumber(query: string): 0 | 1;
}

// An OSC control request ("osc_ui_behavior") carried out by the page.
export type OscBehaviour = (request: OscUiBehavior) => void;

// How cues on the script respond to the pointer; edit and performance mode give their own.
export interface CueInteraction {
  expandedCues: readonly string[];
  onOpen?: (cueId: string, field: CueFocusField) => void;
  onPointerDown?: (cueId: string, event: React.PointerEvent) => void;
  renderEditor?: (cue: Cue) => ReactNode;
}

// What a mode other than edit mode adds to the page (performance mode: GO, Back, its keys).
export interface ModeBehaviour {
  // A key outside text fields while the mode is on; answers whether it was handled.
  handleKey?(event: KeyboardEvent): boolean;
  // OSC requests the mode carries out ("go", "back", "resetShow").
  oscBehaviours?: Record<string, OscBehaviour>;
  // "ExternalPdfCommand" payloads of the widgets window; answers whether handled.
  externalCommand?(payload: { command: string; [key: string]: unknown }): boolean;
  // How cues on the script answer the pointer in the mode.
  cueInteraction?: CueInteraction;
}

export interface ModalProps {
  // Closes the dialog (ignored while the slot is busy).
  close(): void;
}

export interface DocumentPageSlots {
  tableView?: ComponentType<{ actions: PageActions }>;
  // Over the main view, shown whenever the mode is not edit mode (it fades in and out).
  widgetLayer?: ComponentType<{ shown: boolean; arranging: boolean }>;
  modals?: Partial<Record<Exclude<FullscreenModal, "none">, ComponentType<ModalProps>>>;
  // App-bar controls of other views: the warnings button, performance mode's
  // Reset Show, and the add-widget menu while arranging the layout.
  appBarWarnings?: ComponentType<{ actions: PageActions }>;
  appBarPerformance?: ComponentType;
  appBarAddWidget?: ComponentType;
  // A cue's extension strip with its "Add Cue Extension" button, inside its open editor.
  extensionEditors?: ComponentType<{ cue: Cue }>;
  // The pop-up above a cue named by the window state's flag or warning trigger.
  cuePopover?: ComponentType<{ cue: Cue; kind: "flag" | "warning" }>;
  // A hook (called on every render of the page) giving performance mode's behaviour.
  usePerformanceMode?: (actions: PageActions) => ModeBehaviour;
}

// The page's slots for the parts deep inside the views that fill them.
export const SlotsContext = createContext<DocumentPageSlots>({});

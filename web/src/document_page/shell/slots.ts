// The places in the document page that other views fill: the table view
// beside the script view, the performance widget layer, the dialogs of the
// full-screen modal slot, and a few app-bar controls. A slot without a
// component shows nothing (and its switch or button is not offered).
import type { ComponentType } from "react";

import type { Cue } from "../../replica/types";
import type { CueInteraction } from "../script_view/CueColumn";
import type { FullscreenModal } from "../window_state/window_state";
import type { PageActions } from "./page_actions";
import type { OscBehaviour } from "./use_osc_behaviours";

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

// The places in the document page that other views fill: the table view
// beside the script view, the performance widget layer, the dialogs of the
// full-screen modal slot, and a few app-bar controls. A slot without a
// component shows nothing (and its switch or button is not offered).
import type { ComponentType } from "react";

import type { Cue } from "../../replica/types";
import type { FullscreenModal } from "../window_state/window_state";

export interface ModalProps {
  // Closes the dialog (ignored while the slot is busy).
  close(): void;
}

export interface DocumentPageSlots {
  tableView?: ComponentType;
  // Shown over the main view whenever the mode is not edit mode.
  widgetLayer?: ComponentType<{ arranging: boolean }>;
  modals?: Partial<Record<Exclude<FullscreenModal, "none">, ComponentType<ModalProps>>>;
  // App-bar controls of other views: the warnings button, performance mode's
  // Reset Show, and the add-widget menu while arranging the layout.
  appBarWarnings?: ComponentType;
  appBarPerformance?: ComponentType;
  appBarAddWidget?: ComponentType;
  // A cue's extension strip with its "Add Cue Extension" button, inside its open editor.
  extensionEditors?: ComponentType<{ cue: Cue }>;
}

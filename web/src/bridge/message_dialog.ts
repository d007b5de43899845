// The platform's message dialogs: a notice, or a question answered with OK
// or Cancel, shown over the calling window.
import { invoke } from "./invoke";
import { appLogger } from "./log/app_logger";

export interface MessageDialog {
  title: string;
  message: string;
  kind: "info" | "warning" | "error";
  // Given, the dialog asks: OK and Cancel.
  okLabel?: string;
  cancelLabel?: string;
}

// True when the user chose the OK button; false when the dialog could not be shown.
export async function showMessage(dialog: MessageDialog): Promise<boolean> {
  try {
    return (await invoke<boolean>("platform:dialog.message", { ...dialog })) === true;
  } catch (error) {
    appLogger.error("Could not show a dialog", error);
    return false;
  }
}

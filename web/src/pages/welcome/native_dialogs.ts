// The platform's message dialogs, as the welcome page uses them.
import { invoke } from "../../bridge/invoke";
import { appLogger } from "../../shell/app_logger";

interface MessageDialog {
  title: string;
  message: string;
  kind: "info" | "warning" | "error";
  okLabel?: string;
  cancelLabel?: string;
}

// True when the user chose the OK button.
export async function showMessage(dialog: MessageDialog): Promise<boolean> {
  try {
    return (await invoke<boolean>("platform:dialog.message", { ...dialog })) === true;
  } catch (error) {
    appLogger.error("Could not show a dialog", error);
    return false;
  }
}

export function fileNameOf(path: string): string {
  const name = path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
  return name === "" ? path : name;
}

export const fileNotFound = (path: string) =>
  showMessage({ title: "File not found", message: `The file at ${path} could not be found.`, kind: "warning" });

export const confirmDelete = (path: string) =>
  showMessage({
    title: "Delete File",
    message: `Delete "${fileNameOf(path)}" from disk? This cannot be undone.`,
    kind: "warning",
    okLabel: "OK",
    cancelLabel: "Cancel",
  });

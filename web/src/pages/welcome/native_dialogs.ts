// The platform's message dialogs, as the welcome page uses them.
import { showMessage } from "../../bridge/message_dialog";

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

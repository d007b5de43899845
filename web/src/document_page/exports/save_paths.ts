// The platform's save dialog, as the export dialogs use it.
import { invoke } from "../../bridge/invoke";
import { appLogger } from "../../bridge/log/app_logger";

// The chosen path, or null when the user cancelled (or the dialog failed).
export async function chooseSavePath(defaultPath: string): Promise<string | null> {
  try {
    return (await invoke<string | null>("platform:dialog.save", { title: "Save", defaultPath })) ?? null;
  } catch (error) {
    appLogger.error("Could not show the save dialog", error);
    return null;
  }
}

// The CSV file's proposed name: the document's name with ".csv" unless it has it.
export function csvFileName(documentName: string): string {
  return /\.csv$/i.test(documentName) ? documentName : `${documentName}.csv`;
}

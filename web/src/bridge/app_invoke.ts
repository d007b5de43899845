// The pages' command wrapper: resolves to the command's result, or to null
// after a failure, which by default pops up in the calling window as
// "Error: <text>". It never rejects.
import { appEmitTo } from "./app_events";
import { openInPage } from "./in_page_windows";
import { invoke } from "./invoke";
import { appLogger } from "./log/app_logger";
import { currentWindowLabel, isMobile } from "./shell_info";
import type { CommandArgs } from "./transport";

export interface InvokeOptions {
  // Given the failure text, without the "Error: " prefix.
  onError?: (text: string) => void;
  // No pop-up for a failure (onError is still called).
  suppressFailureMessage?: boolean;
}

export const UNEXPECTED_ERROR = "An unexpected error occurred";

export function failureText(error: unknown): string {
  return typeof error === "string" ? error : UNEXPECTED_ERROR;
}

export async function appInvoke<T = unknown>(
  command: string,
  args: CommandArgs = {},
  options: InvokeOptions = {},
): Promise<T | null> {
  if (isMobile() && !(args instanceof Uint8Array) && openInPage(command, args)) return null;
  try {
    return await invoke<T>(command, args);
  } catch (error) {
    reportFailure(failureText(error), options);
    return null;
  }
}

function reportFailure(text: string, options: InvokeOptions): void {
  try {
    options.onError?.(text);
  } catch (error) {
    appLogger.error("An onError callback failed", error);
  }
  if (options.suppressFailureMessage) return;
  appEmitTo(currentWindowLabel(), "FailureMessage", `Error: ${text}`).catch((error: unknown) =>
    appLogger.error("Could not show a failure message", error),
  );
}

// Starts a page: loads the shared library's module and asks the core whether
// this is a debug build. Answers why it failed when it did.
import createCommonModule from "@wasm/orvelle_common_wasm.mjs";

import { invoke } from "../bridge/invoke";
import { isAppShell } from "../bridge/shell_info";
import { loadCommonModule } from "../common/module";
import { appLogger } from "../bridge/log/app_logger";

export type BootResult = { debug: boolean } | { failure: string };

export async function bootPage(): Promise<BootResult> {
  if (location.protocol === "orvelle:" && !isAppShell()) {
    // Without it the page cannot know its window and falls back to the web stub.
    appLogger.error("The core did not define window.__orvelleShell for this page");
  }
  try {
    await loadCommonModule(createCommonModule);
  } catch (error) {
    return { failure: `Failed to load WASM: ${String(error)}` };
  }
  const debug = (await invoke<unknown>("is_debug").catch(() => false)) === true;
  document.documentElement.dataset.shellReady = "true";
  return { debug };
}

// Starts a page: loads the shared library's module, asks the core whether
// this is a debug build, then renders. The root element says where it is.
import createCommonModule from "@wasm/orvelle_common_wasm.mjs";

import { invoke } from "../bridge/invoke";
import { isAppShell } from "../bridge/shell_info";
import { loadCommonModule } from "../common/module";
import { appLogger } from "../bridge/log/app_logger";

export interface BootResult {
  debug: boolean;
}

export async function bootPage(root: HTMLElement): Promise<BootResult | undefined> {
  root.textContent = "Initializing...";
  if (location.protocol === "orvelle:" && !isAppShell()) {
    // Without it the page cannot know its window and falls back to the web stub.
    appLogger.error("The core did not define window.__orvelleShell for this page");
  }
  try {
    await loadCommonModule(createCommonModule);
  } catch (error) {
    root.textContent = `Failed to load WASM: ${String(error)}`;
    return undefined;
  }
  const debug = (await invoke<unknown>("is_debug").catch(() => false)) === true;
  document.documentElement.dataset.shellReady = "true";
  return { debug };
}

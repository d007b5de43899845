// Starts a page: loads the shared library's module, asks the core whether
// this is a debug build, then renders. The root element says where it is.
import createCommonModule from "@wasm/orvelle_common_wasm.mjs";

import { invoke } from "../bridge/invoke";
import { loadCommonModule } from "../common/module";

export interface BootResult {
  debug: boolean;
}

export async function bootPage(root: HTMLElement): Promise<BootResult | undefined> {
  root.textContent = "Initializing...";
  try {
    await loadCommonModule(createCommonModule);
  } catch (error) {
    root.textContent = `Failed to load WASM: ${String(error)}`;
    return undefined;
  }
  const debug = await invoke<boolean>("is_debug").catch(() => false);
  document.documentElement.dataset.shellReady = "true";
  return { debug };
}

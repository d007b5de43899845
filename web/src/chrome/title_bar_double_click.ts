// A double click on the title bar does what the desktop is set to do (the
// core decides); if the core cannot, the window's maximised state toggles.
import { invoke } from "../bridge/invoke";
import { isAppShell, isDesktop } from "../bridge/shell_info";
import { toggleMaximizeWindow } from "./window_ops";

export async function titleBarDoubleClick(): Promise<void> {
  if (!isAppShell() || !isDesktop()) return;
  try {
    await invoke("title_bar_double_click");
  } catch {
    await toggleMaximizeWindow();
  }
}

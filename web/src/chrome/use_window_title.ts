// The window's title: the initial one, then inside the application the
// window's own title (read at once and every second) and each
// "WindowTitleChange" sent to this window. Empty titles are ignored.
import { useEffect, useState } from "react";

import { currentWindowLabel, isAppShell } from "../bridge/shell_info";
import { useAppEvent } from "./use_app_event";
import { windowTitle } from "./window_ops";

export const TITLE_POLL_MS = 1000;

export function useWindowTitle(initialTitle: string): string {
  const [title, setTitle] = useState(initialTitle);
  const inApp = isAppShell();
  const take = (value: unknown) => {
    if (typeof value === "string" && value !== "") setTitle(value);
  };

  useEffect(() => {
    if (!inApp) return undefined;
    const read = () => windowTitle().then(take, () => undefined);
    void read();
    const timer = setInterval(read, TITLE_POLL_MS);
    return () => clearInterval(timer);
  }, [inApp]);
  useAppEvent("WindowTitleChange", (e) => take(e.payload), { target: currentWindowLabel(), enabled: inApp });
  return title;
}

// Whether this window is maximised: read at start and after every resize.
import { useCallback, useEffect, useState } from "react";

import { currentWindowLabel, isAppShell } from "../bridge/shell_info";
import { useAppEvent } from "./use_app_event";
import { isWindowMaximized } from "./window_ops";

export function useWindowMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  const inApp = isAppShell();
  const read = useCallback(() => {
    isWindowMaximized().then(setMaximized, () => undefined);
  }, []);
  useEffect(() => {
    if (inApp) read();
  }, [inApp, read]);
  useAppEvent("window:resized", read, { target: currentWindowLabel(), enabled: inApp });
  return maximized;
}

// The invisible part of the script, widgets and OSC log pages that keeps the
// core told where their window is (inside the application only).
import { useEffect, useRef } from "react";

import { appInvoke } from "../bridge/app_invoke";
import type { DocumentWindowState, DocumentWindowType } from "../bridge/payloads";
import { currentWindowLabel, isAppShell } from "../bridge/shell_info";
import { useAppEvent } from "./use_app_event";
import { readWindowGeometry } from "./window_ops";
import { WindowStateTracker } from "./window_state_tracker";

export interface DocumentWindowStateTrackerProps {
  windowType: DocumentWindowType;
  // Writes the state into the page's replica of the show before it is sent.
  recordInReplica?: (windowType: DocumentWindowType, state: DocumentWindowState) => void;
}

export function DocumentWindowStateTracker({ windowType, recordInReplica }: DocumentWindowStateTrackerProps) {
  const inApp = isAppShell();
  const record = useRef(recordInReplica);
  record.current = recordInReplica;
  const tracker = useRef<WindowStateTracker>();

  useEffect(() => {
    if (!inApp) return undefined;
    const current = new WindowStateTracker({
      readGeometry: readWindowGeometry,
      report: (windowState) => {
        record.current?.(windowType, windowState);
        void appInvoke("set_document_window_state_command", { windowType, windowState });
      },
    });
    tracker.current = current;
    current.start();
    return () => current.stop();
  }, [inApp, windowType]);

  const options = { target: currentWindowLabel(), enabled: inApp };
  useAppEvent("window:moved", () => tracker.current?.movedOrResized(), options);
  useAppEvent("window:resized", () => tracker.current?.movedOrResized(), options);
  useAppEvent("window:close-requested", () => tracker.current?.closeRequested(), options);
  return null;
}

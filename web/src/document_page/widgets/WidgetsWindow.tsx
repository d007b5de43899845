// The widgets window's view of a show: its own layout of widgets under a
// 40 px title bar, editable while the show is not in performance mode. Its
// widgets act on this page's replica (GO, Back, timers) and reach the
// script view in the script window through "ExternalPdfCommand"; in
// performance mode its keys are handed to the script window as well.
import { useEffect, useMemo } from "react";

import { appEmitTo } from "../../bridge/app_events";
import { currentWindowLabel, usesSeamlessTitleBar } from "../../bridge/shell_info";
import { SeamlessTitleBar } from "../../chrome";
import { scriptWindowLabelOf } from "../../common/window_labels";
import { createPerformanceActions } from "../../replica/performance/performance_actions";
import { lookupViewMode } from "../../replica/user_settings";
import { appLogger } from "../../bridge/log/app_logger";
import { useReplica, useSessionActions, useShowActions, useViewMode } from "../hooks";
import { sendOscThroughCore } from "../performance_mode/script_performance";
import { isTextEntry } from "../shell/use_page_keys";
import { AddWidgetMenu } from "./AddWidgetMenu";
import { FORWARDED_KEYS } from "./catalogue";
import { WidgetCanvas } from "./WidgetCanvas";
import { WidgetHostContext, type WidgetHost } from "./widget_host";

import "./widgets.css";

export const WIDGETS_TITLE_BAR_HEIGHT = 40;

type ScriptCommand = { command: string; [key: string]: unknown };

// To this document's script window; nothing when this page is not a document's.
function sendToScriptWindow(payload: ScriptCommand): void {
  const label = scriptWindowLabelOf(currentWindowLabel());
  if (!label) return;
  appEmitTo(label, "ExternalPdfCommand", payload).catch((error: unknown) => appLogger.warn("The script window did not get a command:", error));
}

function useWindowHost(): WidgetHost {
  const replica = useReplica();
  const show = useShowActions();
  const session = useSessionActions();
  return useMemo(
    () => ({
      target: "widgetsWindow",
      performance: createPerformanceActions({ replica, show, session, sendOsc: sendOscThroughCore }),
      nextPage: () => sendToScriptWindow({ command: "nextPage" }),
      previousPage: () => sendToScriptWindow({ command: "previousPage" }),
      goToCue: (cueId, openFlagNote) => sendToScriptWindow({ command: "goToCue", cueId, openFlagNote }),
    }),
    [replica, show, session],
  );
}

// In performance mode the performance keys go to the script window, once per press.
function useKeyForwarding(): void {
  const replica = useReplica();
  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (lookupViewMode(replica.readShow(), replica.username()) !== "performanceMode") return;
      if (!FORWARDED_KEYS.has(event.key) || isTextEntry(event.target)) return;
      event.preventDefault();
      event.stopImmediatePropagation();
      if (event.repeat) return;
      const { key, shiftKey, altKey, ctrlKey, metaKey } = event;
      sendToScriptWindow({ command: "performanceModeKeydown", key, shiftKey, altKey, ctrlKey, metaKey });
    };
    const onKeyUp = (event: KeyboardEvent) => {
      // A focused button is not pressed by the Space that went to the script window.
      if (event.key === " " && lookupViewMode(replica.readShow(), replica.username()) === "performanceMode" && !isTextEntry(event.target)) {
        event.preventDefault();
      }
    };
    window.addEventListener("keydown", onKey, true);
    window.addEventListener("keyup", onKeyUp, true);
    return () => {
      window.removeEventListener("keydown", onKey, true);
      window.removeEventListener("keyup", onKeyUp, true);
    };
  }, [replica]);
}

export function WidgetsWindow({ title }: { title: string }) {
  const host = useWindowHost();
  const editable = useViewMode() !== "performanceMode";
  useKeyForwarding();
  const addWidget = editable ? <AddWidgetMenu target="widgetsWindow" compact /> : undefined;
  return (
    <WidgetHostContext.Provider value={host}>
      <div className="widgets-window" data-editable={editable || undefined}>
        {usesSeamlessTitleBar() ? (
          <SeamlessTitleBar
            title={title}
            height={WIDGETS_TITLE_BAR_HEIGHT}
            backgroundColor="var(--additional-layers-layer1)"
            startAction={addWidget}
          />
        ) : addWidget ? (
          <header className="widgets-header">{addWidget}</header>
        ) : null}
        <WidgetCanvas target="widgetsWindow" editable={editable} className="widget-canvas widgets-window-canvas" />
      </div>
    </WidgetHostContext.Provider>
  );
}

// The frame of every page: the application theme, the guard against the
// browser's context menu, and the failure pop-up after the page's content.
import type { CSSProperties, ReactNode } from "react";

import "./chrome.css";
import { FailurePopup } from "./FailurePopup";
import { useSuppressContextMenu } from "./context_menu";
import { installIdleCallbackFallback } from "./idle_callback";
import { paletteCssVariables } from "./palettes";
import { useAppTheme } from "./theme";

export function AppShell({ children }: { children: ReactNode }) {
  // Before any child's effect may ask for it.
  installIdleCallbackFallback();
  useSuppressContextMenu();
  const palette = useAppTheme();
  return (
    <div className="app-shell" data-theme={palette.mode} style={paletteCssVariables(palette) as CSSProperties}>
      {children}
      <FailurePopup />
    </div>
  );
}

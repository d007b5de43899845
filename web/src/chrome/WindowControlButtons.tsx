// Minimise, maximise/restore and close, for the title bars of systems whose
// windows have no buttons of their own under the page (all but macOS).
import type { MouseEvent } from "react";

import { isAppShell } from "../bridge/shell_info";
import { useWindowMaximized } from "./use_window_maximized";
import { closeWindow, minimizeWindow, toggleMaximizeWindow } from "./window_ops";

export interface WindowControlButtonsProps {
  width?: number;
  height: number;
}

export function WindowControlButtons({ width = 46, height }: WindowControlButtonsProps) {
  const maximized = useWindowMaximized();
  const act = (operation: () => Promise<void>) => (e: MouseEvent) => {
    e.stopPropagation();
    if (isAppShell()) void operation();
  };
  const size = { width, height };
  const maximizeLabel = maximized ? "Restore" : "Maximize";
  return (
    <div className="window-controls" onDoubleClick={(e) => e.stopPropagation()}>
      <button type="button" className="window-control" aria-label="Minimize" title="Minimize" style={size} onClick={act(minimizeWindow)}>
        <svg viewBox="0 0 10 10" aria-hidden="true"><path d="M0 5h10" /></svg>
      </button>
      <button type="button" className="window-control" aria-label={maximizeLabel} title={maximizeLabel} style={size} onClick={act(toggleMaximizeWindow)}>
        <svg viewBox="0 0 10 10" aria-hidden="true">
          {maximized ? <path d="M2 0h8v8M0 2h8v8H0z" /> : <path d="M0 0h10v10H0z" />}
        </svg>
      </button>
      <button type="button" className="window-control window-control-close" aria-label="Close" title="Close" style={size} onClick={act(closeWindow)}>
        <svg viewBox="0 0 10 10" aria-hidden="true"><path d="M0 0l10 10M10 0L0 10" /></svg>
      </button>
    </div>
  );
}

// Moves the window when the top strip of the page is pressed and dragged, as
// a native title bar would. Listens on the window in the capture phase,
// before any handler of the page. The drag starts at the first move with the
// button held, so that a click or double click on the bar never hands the
// pointer to the window manager and the bar still sees its double clicks.
import { useEffect } from "react";

import { isAppShell, isDesktop } from "../bridge/shell_info";
import { isDragRegion, isInsideControl } from "./drag_region";
import { startDraggingWindow } from "./window_ops";

const PRIMARY_BUTTON = 0;
const PRIMARY_BUTTON_HELD = 1;

export function useWindowDragRegion(height: number, enabled: boolean): void {
  const active = enabled && isAppShell() && isDesktop();
  useEffect(() => {
    if (!active) return undefined;
    let armed = false;
    const inStrip = (e: MouseEvent) => e.button === PRIMARY_BUTTON && e.clientY <= height;

    const onPress = (e: MouseEvent) => {
      armed = false;
      if (!inStrip(e)) return;
      const path = e.composedPath();
      const region = isDragRegion(path);
      if (e.detail >= 2) {
        // A double press on a region is the bar's double click, nothing else's.
        if (region) e.stopImmediatePropagation();
        return;
      }
      armed = region || !isInsideControl(path);
    };
    const onMove = (e: MouseEvent) => {
      if (!armed) return;
      armed = false;
      if (e.buttons & PRIMARY_BUTTON_HELD) void startDraggingWindow();
    };
    const onRelease = (e: MouseEvent) => {
      armed = false;
      if (inStrip(e) && e.detail >= 2 && isDragRegion(e.composedPath())) e.stopImmediatePropagation();
    };

    const listeners = [
      ["mousedown", onPress],
      ["mousemove", onMove],
      ["mouseup", onRelease],
    ] as const;
    for (const [type, listener] of listeners) window.addEventListener(type, listener, true);
    return () => {
      for (const [type, listener] of listeners) window.removeEventListener(type, listener, true);
    };
  }, [active, height]);
}

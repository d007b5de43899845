// Keys anywhere in the page: Control+F opens Find, Escape clears the
// current mode's selection and ends annotation editing, Control+Enter
// switches between edit and performance mode; the current mode handles the
// rest. Keys typed into text fields are left alone.
import { useEffect, useRef } from "react";

import { usePageServices } from "../page_services";
import { setPdfAnnotationModeActive } from "../window_state/window_state";
import type { PageActions } from "../slots";

export interface ModeKeys {
  // Answers whether the mode handled the key.
  handleKey?: (event: KeyboardEvent) => boolean;
}

export function isTextEntry(target: EventTarget | null): boolean {
  if (!(target instanceof HTMLElement)) return false;
  if (target instanceof HTMLInputElement) return target.type !== "checkbox" && target.type !== "radio" && target.type !== "button";
  return target instanceof HTMLTextAreaElement || target.isContentEditable || target.getAttribute("role") === "textbox";
}

const commandKey = (event: KeyboardEvent) => event.ctrlKey || event.metaKey;

export function usePageKeys(actions: PageActions, mode: ModeKeys): void {
  const services = usePageServices();
  const latest = useRef(mode);
  latest.current = mode;

  useEffect(() => {
    const onKey = (event: KeyboardEvent) => {
      if (commandKey(event) && event.key.toLowerCase() === "f") {
        event.preventDefault();
        actions.openFind();
        return;
      }
      if (isTextEntry(event.target)) return;
      if (event.key === "Escape") {
        if (event.repeat) return;
        services.view.current?.viewer.setAnnotationTool(0);
        services.window.update((state) => setPdfAnnotationModeActive(state, false));
        actions.clearSelection();
        return;
      }
      if (commandKey(event) && event.key === "Enter") {
        event.preventDefault();
        actions.toggleEditPerformanceMode();
        return;
      }
      if (latest.current.handleKey?.(event)) {
        event.preventDefault();
        event.stopPropagation();
      }
    };
    document.addEventListener("keydown", onKey);
    return () => document.removeEventListener("keydown", onKey);
  }, [actions, services]);

  // A click in the viewer closes the go-to-cue and Find boxes; a double click
  // outside cues and controls clears the selection.
  useEffect(() => {
    const inViewer = (target: EventTarget | null) =>
      target instanceof Element && services.view.current?.frame.contains(target) === true;
    const onPress = (event: PointerEvent) => {
      if (inViewer(event.target)) actions.closeBoxes();
    };
    const onDoubleClick = (event: MouseEvent) => {
      const target = event.target as Element | null;
      if (!inViewer(target) || target?.closest(".cue-slot, button, input, textarea, [role='menu'], .destination-label")) return;
      actions.clearSelection();
    };
    document.addEventListener("pointerdown", onPress, true);
    document.addEventListener("dblclick", onDoubleClick);
    return () => {
      document.removeEventListener("pointerdown", onPress, true);
      document.removeEventListener("dblclick", onDoubleClick);
    };
  }, [actions, services]);
}

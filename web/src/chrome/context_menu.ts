// The browser's own context menu only where it helps: on selected text and
// in multi-line text fields.
import { useEffect } from "react";

export function allowsContextMenu(target: EventTarget | null, selectedText: string): boolean {
  if (selectedText.length > 0) return true;
  return target instanceof Element && target.closest("textarea") !== null;
}

export function useSuppressContextMenu(): void {
  useEffect(() => {
    const guard = (event: MouseEvent) => {
      if (!allowsContextMenu(event.target, document.getSelection()?.toString() ?? "")) event.preventDefault();
    };
    document.addEventListener("contextmenu", guard);
    return () => document.removeEventListener("contextmenu", guard);
  }, []);
}

// The view context: the loaded viewer and the elements it lives in, shared by
// every part of the page. It is empty until the script has loaded, and every
// operation that needs it does nothing until then.
import type { ScriptViewer } from "./script_viewer";

export interface ViewContext {
  viewer: ScriptViewer;
  // The scrolling element ("viewerContainer"); frame coordinates are relative to its visible top left.
  frame: HTMLDivElement;
  // The scrolled content every layer draws in ("customDocumentContainer").
  content: HTMLDivElement;
}

// Holds the page's one view context and tells who asks when it changes.
export class ViewContextHolder {
  private value: ViewContext | undefined;
  private readonly listeners = new Set<() => void>();

  get current(): ViewContext | undefined {
    return this.value;
  }

  set(value: ViewContext | undefined): void {
    if (this.value === value) return;
    this.value = value;
    for (const listener of [...this.listeners]) listener();
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => this.listeners.delete(listener);
  }
}

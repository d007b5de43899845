// Reports a document window's geometry to the core: once after opening, 250
// ms after the last move or resize, and at once (as closed) on a close
// request. Numbers are logical pixels: physical ones divided by the scale
// factor and rounded, halves upwards.
import type { DocumentWindowState } from "../bridge/payloads";
import type { WindowGeometry } from "./window_ops";

export const REPORT_DELAY_MS = 250;

export interface TrackerDeps {
  readGeometry: () => Promise<WindowGeometry>;
  // Writes the state into the page's replica of the show, then sends it to the core.
  report: (state: DocumentWindowState) => void;
}

export function toWindowState(geometry: WindowGeometry, isOpen: boolean): DocumentWindowState {
  const logical = (n: number) => Math.round(n / geometry.scaleFactor);
  return {
    x: logical(geometry.x),
    y: logical(geometry.y),
    width: logical(geometry.width),
    height: logical(geometry.height),
    isOpen,
  };
}

export class WindowStateTracker {
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(private readonly deps: TrackerDeps) {}

  start(): void {
    this.schedule();
  }

  movedOrResized(): void {
    this.schedule();
  }

  closeRequested(): void {
    this.cancel();
    void this.reportNow(false);
  }

  stop(): void {
    this.cancel();
  }

  private schedule(): void {
    this.cancel();
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.reportNow(true);
    }, REPORT_DELAY_MS);
  }

  private cancel(): void {
    if (this.timer !== undefined) clearTimeout(this.timer);
    this.timer = undefined;
  }

  private async reportNow(isOpen: boolean): Promise<void> {
    let geometry: WindowGeometry;
    try {
      geometry = await this.deps.readGeometry();
    } catch {
      return; // geometry that cannot be read is not reported
    }
    this.deps.report(toWindowState(geometry, isOpen));
  }
}

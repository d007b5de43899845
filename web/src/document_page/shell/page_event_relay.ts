// The events of the script window, listened to from the page's first line:
// the core hears of every listener while the page still loads (its main
// thread mostly waits on the script and the modules then, instead of being
// busy with page 1), and the page puts its handlers in place once it shows.
// An event that arrives before that is not handled, as when nobody listened yet.
import { appListen } from "../../bridge/app_events";
import type { PayloadOf } from "../../bridge/events/catalogue";
import { currentWindowLabel } from "../../bridge/shell_info";
import { appLogger } from "../../bridge/log/app_logger";

export const PAGE_EVENTS = [
  "SaveShowFile",
  "SaveAsShowFile",
  "SaveSuccess",
  "SaveFailure",
  "OpenedFile",
  "OpenFailure",
  "DeletedFile",
  "Message",
  "SuccessMessage",
  "OpenAboutShowFile",
  "OpenPreferences",
  "MergeShowFile",
  "OpenPdfImport",
  "ExportPdf",
  "ExportTable",
  "OpenRenumberCues",
  "OpenRenumberCuesInCategory",
  "EditPerformanceLayout",
  "ToggleEditPerformanceMode",
  "GotoCue",
  "OpenFind",
  "SelectAll",
  "ClearCueSelection",
  "Undo",
  "Redo",
  "ZoomIn",
  "ZoomOut",
  "AddCue",
  "ExternalPdfCommand",
  "osc_ui_behavior",
] as const;

export type PageEvent = (typeof PAGE_EVENTS)[number];

export type PageEventHandlers = { [E in PageEvent]?: (payload: PayloadOf<E>) => void };

export class PageEventRelay {
  private readonly attached = new Set<PageEventHandlers>();
  private listening = false;

  // Puts handlers in place (beside others'); answers how to take them away.
  attach(handlers: PageEventHandlers): () => void {
    this.attached.add(handlers);
    return () => this.attached.delete(handlers);
  }

  deliver<E extends PageEvent>(event: E, payload: PayloadOf<E>): void {
    for (const handlers of [...this.attached]) {
      const handler = handlers[event] as ((payload: PayloadOf<E>) => void) | undefined;
      if (!handler) continue;
      try {
        handler(payload);
      } catch (error) {
        appLogger.error(`Handling ${event} failed:`, error);
      }
    }
  }

  // Listens to every page event for the page's own window; answers how to
  // stop. A relay that listens already goes on (and answers nothing to stop).
  listen(): () => void {
    if (this.listening) return () => undefined;
    this.listening = true;
    const target = currentWindowLabel();
    let ended = false;
    const stops: (() => void)[] = [];
    for (const event of PAGE_EVENTS) {
      appListen(event, (received) => this.deliver(event, received.payload as never), { target }).then(
        (stop) => (ended ? stop() : stops.push(stop)),
        (error: unknown) => appLogger.error(`Could not listen to ${event}`, error),
      );
    }
    return () => {
      ended = true;
      this.listening = false;
      for (const stop of stops.splice(0)) stop();
    };
  }
}

let scriptWindow: PageEventRelay | undefined;

// The script page's one relay, which its entry starts listening at once.
export function scriptWindowEvents(): PageEventRelay {
  scriptWindow ??= new PageEventRelay();
  return scriptWindow;
}

// OSC control requests that the core hands to the script window
// ("osc_ui_behavior"), one row per behaviour. A request that fails is logged
// and otherwise ignored, and the next one is handled as usual. Performance
// mode adds its rows (go, back, reset).
import { useEffect } from "react";

import { appEmitTo } from "../../bridge/app_events";
import { currentWindowLabel } from "../../bridge/shell_info";
import type { OscUiBehavior } from "../../bridge/payloads";
import { appLogger, type AppLogger } from "../../bridge/log/app_logger";
import { usePageServices } from "../page_services";
import type { OscBehaviour, PageActions } from "../slots";

const number = (value: unknown, fallback: number) => (typeof value === "number" && Number.isFinite(value) ? value : fallback);
const steps = (request: OscUiBehavior) => Math.max(1, Math.floor(number(request.steps, 1)));

export function oscBehaviours(actions: PageActions, extra: Record<string, OscBehaviour> = {}): Record<string, OscBehaviour> {
  return {
    nextPage: (request) => actions.nextPage(steps(request)),
    previousPage: (request) => actions.previousPage(steps(request)),
    gotoPage: (request) => actions.goToPage(number(request.page, 0)),
    scrollBy: (request) => actions.scrollBy(number(request.dx, 0), number(request.dy, 0)),
    scrollTo: (request) => actions.scrollTo(typeof request.x === "number" ? request.x : null, number(request.y, 0)),
    zoomIn: () => actions.zoomIn(),
    zoomOut: () => actions.zoomOut(),
    zoomTo: (request) => actions.zoomTo(number(request.zoomLevel, 1)),
    goToCue: (request) => {
      if (typeof request.cueNumber === "string" && request.cueNumber !== "") actions.goToCueByNumber(request.cueNumber);
      else {
        actions.closeBoxes();
        actions.clearSelection();
      }
    },
    save: () => void appEmitTo(currentWindowLabel(), "SaveShowFile", null),
    undo: () => void actions.undo(),
    redo: () => void actions.redo(),
    ...extra,
  };
}

// Carries out one request with its row.
export function applyOscBehaviour(
  behaviours: Record<string, OscBehaviour>,
  request: OscUiBehavior | null | undefined,
  logger: AppLogger = appLogger,
): void {
  const run = request && Object.hasOwn(behaviours, request.behavior) ? behaviours[request.behavior] : undefined;
  if (!run) {
    logger.warn("Ignored an OSC request the page does not know:", request?.behavior);
    return;
  }
  try {
    run(request!);
  } catch (error) {
    logger.warn("OSC UI behaviour could not be applied", error);
  }
}

export function useOscBehaviours(behaviours: Record<string, OscBehaviour>): void {
  const { pageEvents } = usePageServices();
  useEffect(() => pageEvents.attach({ osc_ui_behavior: (request) => applyOscBehaviour(behaviours, request) }), [pageEvents, behaviours]);
}

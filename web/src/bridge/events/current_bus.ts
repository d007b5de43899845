// Where a page's events go: the core's bus inside the application, the page
// itself outside it. Tests may put their own bus in place.
import { isAppShell } from "../shell_info";
import type { EventBus } from "./bus";
import { coreBus } from "./core_bus";
import { localBus } from "./local_bus";

let current: EventBus | undefined;

export function setEventBus(bus: EventBus | undefined): void {
  current = bus;
}

export function eventBus(): EventBus {
  current ??= isAppShell() ? coreBus() : localBus;
  return current;
}

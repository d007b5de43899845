// Listens to one event while the component is shown. The handler may change
// between renders without re-subscribing; a subscription that resolves after
// unmounting is ended at once. `onListening` runs once each subscription is
// live (to load what the events then keep current, missing none between).
import { useEffect, useRef } from "react";

import { appListen } from "../bridge/app_events";
import type { ReceivedEvent } from "../bridge/events/bus";
import type { EventName, PayloadOf } from "../bridge/events/catalogue";
import { appLogger } from "../bridge/log/app_logger";

export function useAppEvent<E extends EventName>(
  event: E,
  handler: (event: ReceivedEvent<PayloadOf<E>>) => void,
  options: { target?: string | null; enabled?: boolean; onListening?: () => void } = {},
): void {
  const latest = useRef(handler);
  latest.current = handler;
  const listening = useRef(options.onListening);
  listening.current = options.onListening;
  const target = options.target ?? null;
  const enabled = options.enabled ?? true;

  useEffect(() => {
    if (!enabled) return undefined;
    let ended = false;
    let unlisten: (() => void) | undefined;
    appListen(event, (e) => latest.current(e), { target }).then(
      (stop) => {
        if (ended) return stop();
        unlisten = stop;
        listening.current?.();
      },
      (error: unknown) => appLogger.error(`Could not listen to ${event}`, error),
    );
    return () => {
      ended = true;
      unlisten?.();
    };
  }, [event, target, enabled]);
}

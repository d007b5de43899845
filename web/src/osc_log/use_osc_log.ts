// One OSC log as the core keeps it: loaded once, then replaced whole by
// every update event to this window (its newest rows only), and cleared on
// request. Updates are shown at most every SHOW_UPDATES_EVERY_MS, the newest
// of those that came meanwhile: under a flood the core sends one every
// 20 ms, far more than anyone can read, and every one shown renders the
// whole table anew, whose garbage the page's engine lets grow by a hundred
// megabytes before it collects it.
import { useCallback, useEffect, useRef, useState } from "react";

import { appListen } from "../bridge/app_events";
import { appInvoke } from "../bridge/app_invoke";
import { appLogger } from "../bridge/log/app_logger";
import { currentWindowLabel } from "../bridge/shell_info";
import { newestRows, OSC_LOG_MODES, type OscLogMode, type OscLogRow } from "./osc_log_model";

export interface OscLog {
  entries: OscLogRow[];
  clearing: boolean;
  clear: () => Promise<void>;
}

export const SHOW_UPDATES_EVERY_MS = 250;

// Shows the newest of the updates given at most every `every` ms: the first
// at once, the others once the time since the last one shown is up.
function useThinnedUpdates(show: (rows: OscLogRow[]) => void, every: number) {
  const shownAt = useRef(Number.NEGATIVE_INFINITY);
  const waiting = useRef<OscLogRow[]>();
  const timer = useRef<ReturnType<typeof setTimeout>>();
  useEffect(() => () => clearTimeout(timer.current), []);
  return (rows: OscLogRow[]) => {
    waiting.current = rows;
    if (timer.current !== undefined) return;
    const showWaiting = () => {
      timer.current = undefined;
      shownAt.current = performance.now();
      show(waiting.current!);
    };
    const wait = shownAt.current + every - performance.now();
    if (wait <= 0) showWaiting();
    else timer.current = setTimeout(showWaiting, wait);
  };
}

export function useOscLog(mode: OscLogMode): OscLog {
  const names = OSC_LOG_MODES[mode];
  const [entries, setEntries] = useState<OscLogRow[]>([]);
  const [clearing, setClearing] = useState(false);
  // An update that came before the first load answered is newer than it.
  const updated = useRef(false);
  const update = useThinnedUpdates(setEntries, SHOW_UPDATES_EVERY_MS);

  // Loaded once this window listens to the updates: a message logged
  // between the load's answer and the listening would otherwise show only
  // with the next one.
  useEffect(() => {
    let live = true;
    let unlisten: (() => void) | undefined;
    updated.current = false;
    setEntries([]);
    const load = () =>
      appInvoke<unknown>(names.load).then((answer) => {
        if (live && !updated.current && Array.isArray(answer)) setEntries(newestRows(answer as OscLogRow[]));
      });
    const onUpdate = (event: { payload: unknown }) => {
      if (!live || !Array.isArray(event.payload)) return;
      updated.current = true;
      update(newestRows(event.payload as OscLogRow[]));
    };
    appListen(names.event, onUpdate, { target: currentWindowLabel() }).then(
      (stop) => {
        if (!live) return stop();
        unlisten = stop;
        void load();
      },
      (error: unknown) => appLogger.error(`Could not listen to ${names.event}`, error),
    );
    return () => {
      live = false;
      unlisten?.();
    };
  }, [names]);

  const clear = useCallback(async () => {
    setClearing(true);
    try {
      await appInvoke(names.clear);
    } finally {
      setClearing(false);
    }
  }, [names]);

  return { entries, clearing, clear };
}

// One OSC log as the core keeps it: loaded once, then replaced whole by
// every update event to this window (its newest rows only), and cleared on
// request. Updates are shown at most every SHOW_UPDATES_EVERY_MS, the newest
// of those that came meanwhile: under a flood the core sends one every
// 20 ms, far more than anyone can read, and every one shown renders the
// whole table anew, whose garbage the page's engine lets grow by a hundred
// megabytes before it collects it.
import { useCallback, useEffect, useRef, useState } from "react";

import { appInvoke } from "../bridge/app_invoke";
import { currentWindowLabel } from "../bridge/shell_info";
import { useAppEvent } from "../chrome/use_app_event";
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

  // What a load answers after the mode changed is not this log's.
  const shownMode = useRef(names);
  useEffect(() => {
    shownMode.current = names;
    updated.current = false;
    setEntries([]);
  }, [names]);

  // Loaded once this window listens to the updates (each mode has its own
  // event): a message logged between the load's answer and the listening
  // would otherwise show only with the next one.
  const load = () => {
    const loading = names;
    void appInvoke<unknown>(loading.load).then((answer) => {
      if (shownMode.current === loading && !updated.current && Array.isArray(answer)) setEntries(newestRows(answer as OscLogRow[]));
    });
  };
  useAppEvent(
    names.event,
    (event) => {
      if (!Array.isArray(event.payload)) return;
      updated.current = true;
      update(newestRows(event.payload as OscLogRow[]));
    },
    { target: currentWindowLabel(), onListening: load },
  );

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

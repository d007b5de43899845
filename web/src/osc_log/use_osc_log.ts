// One OSC log as the core keeps it: loaded once, then replaced whole by
// every update event to this window (its newest rows only), and cleared on
// request. Updates are shown at most every SHOW_UPDATES_EVERY_MS, the newest
// of those that came meanwhile, and only while the page is seen: the core
// sends them about as often under a flood, and sooner only to carry every
// message of a short burst, far more than anyone can read.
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
// at once, the others once the time since the last one shown is up. While
// the page is not seen (its window minimised or covered whole) nothing is
// shown; the newest update then shows once it is seen again.
function useThinnedUpdates(show: (rows: OscLogRow[]) => void, every: number) {
  const state = useRef<Thinning>({ shownAt: Number.NEGATIVE_INFINITY, held: false });
  const latestShow = useRef(show);
  latestShow.current = show;

  const offer = useCallback(() => {
    const thinning = state.current;
    if (thinning.timer !== undefined || thinning.waiting === undefined) return;
    const showWaiting = () => {
      thinning.timer = undefined;
      thinning.held = document.visibilityState === "hidden";
      if (thinning.held || thinning.waiting === undefined) return;
      const rows = thinning.waiting;
      thinning.waiting = undefined;
      thinning.shownAt = performance.now();
      latestShow.current(rows);
    };
    const wait = thinning.shownAt + every - performance.now();
    if (wait <= 0) showWaiting();
    else thinning.timer = setTimeout(showWaiting, wait);
  }, [every]);

  useEffect(() => {
    const seen = () => state.current.held && offer();
    document.addEventListener("visibilitychange", seen);
    return () => {
      document.removeEventListener("visibilitychange", seen);
      clearTimeout(state.current.timer);
      state.current.timer = undefined;
    };
  }, [offer]);

  return (rows: OscLogRow[]) => {
    state.current.waiting = rows;
    offer();
  };
}

interface Thinning {
  shownAt: number;
  // The newest update not shown yet.
  waiting?: OscLogRow[];
  timer?: ReturnType<typeof setTimeout>;
  // Whether `waiting` waits for the page to be seen.
  held: boolean;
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

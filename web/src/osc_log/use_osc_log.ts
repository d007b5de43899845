// One OSC log as the core keeps it: loaded once, then replaced whole by
// every update event to this window (its newest rows only), and cleared on
// request.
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

export function useOscLog(mode: OscLogMode): OscLog {
  const names = OSC_LOG_MODES[mode];
  const [entries, setEntries] = useState<OscLogRow[]>([]);
  const [clearing, setClearing] = useState(false);
  // An update that came before the first load answered is newer than it.
  const updated = useRef(false);

  useEffect(() => {
    let live = true;
    updated.current = false;
    setEntries([]);
    void appInvoke<unknown>(names.load).then((answer) => {
      if (live && !updated.current && Array.isArray(answer)) setEntries(newestRows(answer as OscLogRow[]));
    });
    return () => {
      live = false;
    };
  }, [names]);

  useAppEvent(
    names.event,
    (event) => {
      if (!Array.isArray(event.payload)) return;
      updated.current = true;
      setEntries(newestRows(event.payload as OscLogRow[]));
    },
    { target: currentWindowLabel() },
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

// A user preference kept by the core: starts at its default, then takes the
// answer of its getter command and every change event after that. Values
// outside the allowed set are ignored.
import { useEffect, useState } from "react";

import { appInvoke } from "../bridge/app_invoke";
import type { AppEvent } from "../bridge/events/catalogue";
import { useAppEvent } from "./use_app_event";

export function usePreference<T extends string>(
  getter: string,
  changeEvent: AppEvent,
  allowed: readonly T[],
): T {
  const [value, setValue] = useState<T>(allowed[0]!);
  const take = (candidate: unknown) => {
    const known = allowed.find((a) => a === candidate);
    if (known !== undefined) setValue(known);
  };

  // Asked once per page; a failure leaves the default (and pops up like any failure).
  useEffect(() => {
    let shown = true;
    void appInvoke<unknown>(getter).then((answer) => shown && take(answer));
    return () => {
      shown = false;
    };
  }, [getter]);
  useAppEvent(changeEvent, (e) => take(e.payload));
  return value;
}

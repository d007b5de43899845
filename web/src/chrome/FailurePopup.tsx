// Shows the failures that appInvoke reports to this window ("FailureMessage"
// addressed to its own label), as text, for 3 seconds or until closed. A new
// message replaces the one shown.
import { useEffect, useState } from "react";

import { currentWindowLabel } from "../bridge/shell_info";
import { useAppEvent } from "./use_app_event";

export const FAILURE_SHOWN_MS = 3000;

export function FailurePopup() {
  const [message, setMessage] = useState<{ text: string; serial: number } | null>(null);

  useAppEvent(
    "FailureMessage",
    (e) => setMessage((shown) => ({ text: String(e.payload), serial: (shown?.serial ?? 0) + 1 })),
    { target: currentWindowLabel() },
  );

  useEffect(() => {
    if (!message) return undefined;
    const timer = setTimeout(() => setMessage(null), FAILURE_SHOWN_MS);
    return () => clearTimeout(timer);
  }, [message]);

  if (!message) return null;
  return (
    <div className="failure-popup" role="alert">
      <span className="failure-popup-text">{message.text}</span>
      <button type="button" className="failure-popup-close" aria-label="Close message" onClick={() => setMessage(null)}>
        ×
      </button>
    </div>
  );
}

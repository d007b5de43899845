// Copies a text to the clipboard; reads "Copied" for two seconds after.
import { useEffect, useState } from "react";

import { appLogger } from "../../bridge/log/app_logger";

const COPIED_FOR_MS = 2000;

export function CopyButton({ text, tooltip }: { text: string; tooltip: string }) {
  const [copied, setCopied] = useState(false);
  useEffect(() => {
    if (!copied) return undefined;
    const timer = setTimeout(() => setCopied(false), COPIED_FOR_MS);
    return () => clearTimeout(timer);
  }, [copied]);
  const copy = () =>
    navigator.clipboard.writeText(text).then(
      () => setCopied(true),
      (error: unknown) => appLogger.warn("Could not copy to the clipboard", error),
    );
  return (
    <button type="button" className="about-copy" title={copied ? "Copied!" : tooltip} onClick={() => void copy()}>
      {copied ? "Copied" : "Copy"}
    </button>
  );
}

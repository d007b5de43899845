// A row's outcome: a green check, a grey dash for an ignored message, or a
// red error icon whose tooltip holds the error; clicking it copies the error.
import { CheckCircleIcon, ErrorOutlineIcon } from "./icons";
import type { RowStatus } from "./osc_log_model";
import { Tooltip } from "./Tooltip";

export const COPIED_TEXT = "Copied to clipboard";

export function StatusCell({ status, copied, onCopy }: { status: RowStatus; copied: boolean; onCopy: () => void }) {
  if (status.kind === "success") {
    return (
      <span className="osc-log-status osc-log-success" role="img" aria-label="Handled">
        <CheckCircleIcon />
      </span>
    );
  }
  if (status.kind === "ignored") {
    return (
      <span className="osc-log-status osc-log-ignored" aria-label="Ignored">
        —
      </span>
    );
  }
  return (
    <Tooltip text={copied ? COPIED_TEXT : status.text}>
      {(anchor) => (
        <button
          type="button"
          {...anchor}
          className="osc-log-status osc-log-error"
          aria-label={`Error: ${status.text}. Copy the error`}
          onClick={onCopy}
        >
          <ErrorOutlineIcon />
        </button>
      )}
    </Tooltip>
  );
}

// Window labels as the pages see them, parsed and printed by the shared
// library so both halves agree byte for byte.
import { appLogger } from "../bridge/log/app_logger";
import type { WindowLabelRecord } from "../bridge/payloads";
import { callBinding, commonModule } from "./module";

export type { WindowLabelRecord };

export function parseWindowLabel(label: string): WindowLabelRecord | undefined {
  const result = callBinding<WindowLabelRecord>(commonModule().parse_window_label(label));
  if (result.ok) return result.value;
  appLogger.error(`Failed to parse window label "${label}": ${result.error}`);
  return undefined;
}

export function stringifyWindowLabel(record: WindowLabelRecord): string {
  const result = callBinding<string>(commonModule().stringify_window_label(JSON.stringify(record)));
  if (result.ok) return result.value;
  appLogger.error("Failed to stringify window label:", result.error);
  return "";
}

// The label of this page's document's script window, if this page belongs to a document.
export function scriptWindowLabelOf(ownLabel: string): string | undefined {
  const own = parseWindowLabel(ownLabel);
  if (!own || !("Document" in own)) return undefined;
  return stringifyWindowLabel({ Document: { document_number: own.Document.document_number, window_type: "Pdf" } });
}

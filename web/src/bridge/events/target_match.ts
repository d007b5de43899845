// Which listeners an event reaches, by where it was sent:
// - to all windows (null): every listener;
// - to one window (a label): listeners for any target and for that label;
// - to a document ({"document": n}): listeners for any target and for a
//   label of that document ("Document:<n>-<kind>", or "MobileMain" for 1).
import { parseWindowLabel } from "../../common/window_labels";
import { isCommonModuleLoaded } from "../../common/module";

export type SentTo = null | string | { document: number };

export function sentToFrom(raw: unknown): SentTo | undefined {
  if (raw === null || raw === undefined) return null;
  if (typeof raw === "string") return raw;
  if (typeof raw === "object" && typeof (raw as { document?: unknown }).document === "number") {
    return { document: (raw as { document: number }).document };
  }
  return undefined; // unreadable: reaches only listeners for any target
}

// The document a window label belongs to, by the shared library's parser.
export function documentOfLabel(label: string): number | undefined {
  if (!isCommonModuleLoaded()) return undefined;
  const record = parseWindowLabel(label);
  if (!record) return undefined;
  if ("Document" in record) return record.Document.document_number;
  return record.Global === "MobileMain" ? 1 : undefined;
}

export function listenerMatches(
  listenerTarget: string | null,
  sentTo: SentTo | undefined,
  documentOf: (label: string) => number | undefined = documentOfLabel,
): boolean {
  if (listenerTarget === null || sentTo === null) return true;
  if (sentTo === undefined) return false;
  if (typeof sentTo === "string") return sentTo === listenerTarget;
  return documentOf(listenerTarget) === sentTo.document;
}

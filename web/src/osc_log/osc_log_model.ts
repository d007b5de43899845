// What the OSC log table computes without React: the names of its two modes,
// what each entry shows, the time text, the column widths while the user
// drags a separator, and when the view counts as pinned to its end.
import type { OscLogEntry, OscMessageStatus, OscSendLogEntry } from "../bridge/payloads";

export type OscLogMode = "incoming" | "outgoing";
export type OscLogRow = OscLogEntry | OscSendLogEntry;

export interface OscLogModeNames {
  load: string;
  clear: string;
  event: "osc_log_message" | "osc_send_log_message";
  addressHeading: string;
  empty: string;
}

export const OSC_LOG_MODES: Record<OscLogMode, OscLogModeNames> = {
  incoming: {
    load: "get_osc_message_log_command",
    clear: "clear_osc_message_log_command",
    event: "osc_log_message",
    addressHeading: "Source",
    empty: "No OSC messages received yet.",
  },
  outgoing: {
    load: "get_osc_send_log_command",
    clear: "clear_osc_send_log_command",
    event: "osc_send_log_message",
    addressHeading: "Destination",
    empty: "No OSC messages sent yet.",
  },
};

// The most rows a log keeps, the newest, whatever it is sent: the core sends
// its last 20, and a window stays small however long a flood goes on.
export const MAX_LOG_ROWS = 100;

export function newestRows(entries: readonly OscLogRow[]): OscLogRow[] {
  return entries.slice(-MAX_LOG_ROWS);
}

// The log window a label names: the outgoing one, or else the incoming one.
export function modeOfWindowLabel(label: string): OscLogMode {
  return label.endsWith("-OutgoingOscLog") ? "outgoing" : "incoming";
}

export type RowStatus = { kind: "success" } | { kind: "ignored" } | { kind: "error"; text: string };

function statusError(status: OscMessageStatus | undefined): string | undefined {
  if (typeof status === "object" && status !== null && typeof status.error === "string") return status.error;
  return undefined;
}

// A sent error reply counts as an error even when it left without fault.
export function rowStatus(entry: OscLogRow, mode: OscLogMode): RowStatus {
  const error = statusError(entry.status);
  if (error !== undefined) return { kind: "error", text: error };
  if (mode === "outgoing") {
    const reply = (entry as Partial<OscSendLogEntry>).errorMessage;
    if (typeof reply === "string") return { kind: "error", text: reply };
  }
  if (entry.status === "ignored") return { kind: "ignored" };
  return { kind: "success" };
}

export const NO_VALUE = "—";

export function rowAddress(entry: OscLogRow): string {
  const row = entry as Partial<OscLogEntry & OscSendLogEntry>;
  if (typeof row.sourceAddress === "string") return row.sourceAddress;
  if (typeof row.destination === "string") return row.destination;
  return NO_VALUE;
}

export function clampedTimestamp(timestamp: number, warn: (message: string) => void): number {
  if (timestamp <= Number.MAX_SAFE_INTEGER) return timestamp;
  warn(`Timestamp ${timestamp} exceeds safe integer range, clamping to safe value`);
  return Number.MAX_SAFE_INTEGER;
}

const two = (n: number) => String(n).padStart(2, "0");

// Local time of day, 24-hour, with milliseconds: "13:05:09.042".
export function formatLogTime(timestamp: number): string {
  const at = new Date(timestamp);
  if (Number.isNaN(at.getTime())) return NO_VALUE;
  return `${two(at.getHours())}:${two(at.getMinutes())}:${two(at.getSeconds())}.${String(at.getMilliseconds()).padStart(3, "0")}`;
}

// Status, time, address, message; only the message column flexes.
export const COLUMN_MIN_WIDTHS = [76, 105, 140, 240] as const;
export const TABLE_MIN_WIDTH = COLUMN_MIN_WIDTHS.reduce((sum, width) => sum + width, 0);
export const RESIZE_KEY_STEP = 10;

// Moves the separator after column `k` by `delta` pixels from the widths a
// drag started with. Rightwards column k grows by what the columns to its
// right can give, nearest first; leftwards column k + 1 grows by what column
// k and then the columns before it can give. No column goes below its minimum.
export function resizeColumns(start: readonly number[], mins: readonly number[], k: number, delta: number): number[] {
  const widths = [...start];
  if (delta === 0 || k < 0 || k >= widths.length - 1) return widths;
  const growing = delta > 0 ? k : k + 1;
  const donors = delta > 0 ? range(k + 1, widths.length) : range(k, -1, -1);
  let wanted = Math.abs(delta);
  for (const donor of donors) {
    if (wanted <= 0) break;
    const spare = Math.max(0, widths[donor]! - mins[donor]!);
    const taken = Math.min(spare, wanted);
    widths[donor] = widths[donor]! - taken;
    widths[growing] = widths[growing]! + taken;
    wanted -= taken;
  }
  return widths;
}

function range(from: number, to: number, step = 1): number[] {
  const out: number[] = [];
  for (let i = from; step > 0 ? i < to : i > to; i += step) out.push(i);
  return out;
}

// The columns as CSS grid tracks: the minimums until the user resizes, and
// the message column always takes what is left.
export function gridColumns(widths: readonly number[] | undefined): string {
  const w = widths ?? COLUMN_MIN_WIDTHS;
  return `${w[0]}px ${w[1]}px ${w[2]}px minmax(${w[3]}px, 1fr)`;
}

export const PIN_DISTANCE = 10;

export function isPinnedToEnd(view: { scrollHeight: number; scrollTop: number; clientHeight: number }): boolean {
  return view.scrollHeight - view.scrollTop - view.clientHeight < PIN_DISTANCE;
}

import { describe, expect, it } from "vitest";

import type { OscLogEntry, OscSendLogEntry } from "../bridge/payloads";
import {
  clampedTimestamp,
  COLUMN_MIN_WIDTHS,
  formatLogTime,
  gridColumns,
  isPinnedToEnd,
  modeOfWindowLabel,
  resizeColumns,
  rowAddress,
  rowStatus,
  TABLE_MIN_WIDTH,
} from "./osc_log_model";

const received = (status: OscLogEntry["status"]): OscLogEntry => ({
  message: "/orvelle/go",
  sourceAddress: "10.0.0.5:53000",
  timestamp: 0,
  status,
});
const sent = (status: OscSendLogEntry["status"], errorMessage: string | null): OscSendLogEntry => ({
  message: "/orvelle/error",
  destination: "10.0.0.5:53000",
  timestamp: 0,
  status,
  errorMessage,
});

describe("what a row shows", () => {
  it("takes its status from the entry and, when sending, from a sent error reply", () => {
    expect(rowStatus(received("success"), "incoming")).toEqual({ kind: "success" });
    expect(rowStatus(received("ignored"), "incoming")).toEqual({ kind: "ignored" });
    expect(rowStatus(received({ error: "Unknown OSC API address: /x" }), "incoming")).toEqual({
      kind: "error",
      text: "Unknown OSC API address: /x",
    });
    expect(rowStatus(sent("success", "Cue not found"), "outgoing")).toEqual({ kind: "error", text: "Cue not found" });
    expect(rowStatus(sent({ error: "Failed to bind to socket" }, "Cue not found"), "outgoing")).toEqual({
      kind: "error",
      text: "Failed to bind to socket",
    });
    expect(rowStatus(sent("success", null), "outgoing")).toEqual({ kind: "success" });
  });

  it("shows the source, else the destination, else a dash", () => {
    expect(rowAddress(received("success"))).toBe("10.0.0.5:53000");
    expect(rowAddress(sent("success", null))).toBe("10.0.0.5:53000");
    expect(rowAddress({ message: "/x", timestamp: 0, status: "success" } as unknown as OscLogEntry)).toBe("—");
  });

  it("writes local time with milliseconds and clamps what is beyond a safe integer", () => {
    const at = new Date(2024, 0, 2, 13, 5, 9, 42).getTime();
    expect(formatLogTime(at)).toBe("13:05:09.042");
    const warnings: string[] = [];
    expect(clampedTimestamp(at, (w) => warnings.push(w))).toBe(at);
    expect(clampedTimestamp(2 ** 60, (w) => warnings.push(w))).toBe(Number.MAX_SAFE_INTEGER);
    expect(warnings).toEqual([`Timestamp ${2 ** 60} exceeds safe integer range, clamping to safe value`]);
  });

  it("knows its window by the label", () => {
    expect(modeOfWindowLabel("Document:3-OscLog")).toBe("incoming");
    expect(modeOfWindowLabel("Document:3-OutgoingOscLog")).toBe("outgoing");
  });
});

describe("column widths", () => {
  const mins = COLUMN_MIN_WIDTHS;
  const start = [76, 105, 140, 400];

  it("are the minimums with a flexible message column until a resize", () => {
    expect(TABLE_MIN_WIDTH).toBe(561);
    expect(gridColumns(undefined)).toBe("76px 105px 140px minmax(240px, 1fr)");
    expect(gridColumns([100, 105, 140, 300])).toBe("100px 105px 140px minmax(300px, 1fr)");
  });

  it("follow a separator dragged right by taking from the columns to its right in turn", () => {
    expect(resizeColumns(start, mins, 0, 50)).toEqual([126, 105, 140, 350]);
    // The message column gives down to its minimum, no further.
    expect(resizeColumns(start, mins, 2, 500)).toEqual([76, 105, 300, 240]);
    const wide = [76, 205, 140, 240];
    expect(resizeColumns(wide, mins, 0, 150)).toEqual([176, 105, 140, 240]);
  });

  it("follow a separator dragged left by widening the next column from this one and then those before", () => {
    const wide = [176, 205, 140, 240];
    expect(resizeColumns(wide, mins, 1, -50)).toEqual([176, 155, 190, 240]);
    expect(resizeColumns(wide, mins, 1, -300)).toEqual([76, 105, 340, 240]);
  });

  it("never change for a zero move or a separator that does not exist", () => {
    expect(resizeColumns(start, mins, 1, 0)).toEqual(start);
    expect(resizeColumns(start, mins, 3, 20)).toEqual(start);
  });
});

describe("pinning to the end", () => {
  it("holds while the bottom edge is less than 10 px from the end", () => {
    expect(isPinnedToEnd({ scrollHeight: 1000, scrollTop: 591, clientHeight: 400 })).toBe(true);
    expect(isPinnedToEnd({ scrollHeight: 1000, scrollTop: 590, clientHeight: 400 })).toBe(false);
  });
});

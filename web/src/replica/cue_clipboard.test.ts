import { describe, expect, it } from "vitest";

import { cuesFromClipboard, cuesToClipboard, qlabCuesFromText } from "./cue_clipboard";
import type { Cue, ShowState } from "./types";

const show = {
  cueCategories: [{ id: "lx-id", fullName: "Lighting" }],
  settings: {
    timers: [{ id: "t-id", name: "Act timer" }],
    networkDestinations: [{ id: "d-id", name: "Desk", ipAddress: "10.0.0.5", port: 8000 }],
  },
} as unknown as ShowState;

const cue = {
  id: "c1",
  cueNumber: "4",
  cueCategory: "lx-id",
  cuePosition: { x: 10, y: 500, page: 2 },
  cueExtensions: [{ timer: { command: "start", displayTime: null, timerId: "t-id" } }, { osc: { sendString: "/go", networkDestinationId: "d-id" } }],
} as unknown as Cue;

describe("cues on the clipboard", () => {
  it("copy names categories, timers and destinations; paste finds them again", () => {
    const text = cuesToClipboard([cue], show);
    const copied = JSON.parse(text)[0];
    expect([copied.cueCategory, copied.cueExtensions[0].timer.timerId, copied.cueExtensions[1].osc.networkDestinationId]).toEqual([
      "Lighting",
      "Act timer",
      { ipAddress: "10.0.0.5", port: 8000 },
    ]);
    const pasted = cuesFromClipboard(text, show)!;
    expect(pasted.unmatchedCategory).toBe(false);
    expect(pasted.cues[0]!.cueCategory).toBe("lx-id");
    expect(pasted.cues[0]!.cueExtensions).toEqual(cue.cueExtensions);
  });

  it("reports a category it cannot match and drops timers it cannot find, remembering their names", () => {
    const text = JSON.stringify([{ ...cue, cueCategory: "Video", cueExtensions: { timer: [{ timer: { command: "start", timerId: "Gone" } }] } }]);
    const pasted = cuesFromClipboard(text, show)!;
    expect([pasted.unmatchedCategory, pasted.missingTimerNames, pasted.cues[0]!.cueExtensions]).toEqual([true, ["Gone"], []]);
  });

  it("takes only a JSON array as cues", () => {
    expect(cuesFromClipboard('{"cueNumber": "1"}', show)).toBeUndefined();
    expect(cuesFromClipboard("LX 1 go", show)).toBeUndefined();
  });

  it("reads the cue lines of a QLab cue list and skips the rest", () => {
    const line = ["12", "Storm", "loud", "00:01.000", "00:02.500", "00:00.000", "auto-continue", "x", "thunder"].join("\t");
    const text = [line, "not\ta\tcue", line.replace("auto-continue", "fire")].join("\n");
    expect(qlabCuesFromText(text)).toEqual([{ cueNumber: "12", cueDescription: "Storm: thunder", cueNotes: "loud" }]);
  });
});

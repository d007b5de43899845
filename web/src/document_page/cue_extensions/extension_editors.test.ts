// The extension editors' rules: what the add menu offers, how notes are
// stored, recorded times and clock stamps as shown, the OSC test run's
// destination check, which timer a control shows, and the strip's fades and
// wheel stops.
import { describe, expect, it } from "vitest";

import { cue as baseCue } from "../../replica/testing/builders";
import type { Cue, NetworkDestination, TimerDefinition } from "../../replica/types";
import { canAddExtension } from "./AddCueExtensionButton";
import { fadeOf, nextPillStop } from "./ExtensionStrip";
import { destinationLabel, extensionTargets, formatRecordedTime, indexedExtensions, shownTimer } from "./extension_model";
import { storedNote } from "./FlagControl";
import { resolveOscDestination } from "../../replica/performance/osc_destination";
import { recordedTimeLine, timerTooltip } from "./TimerControl";

const T1 = "00000000-0000-4000-8000-000000000001";
const T2 = "6a1f0c2e-0000-4000-8000-000000000002";
const T3 = "6a1f0c2e-0000-4000-8000-000000000003";
const timers = [T1, T2, T3].map((id, i) => ({ id, name: `T${i + 1}`, color: "#ff0000" }) as TimerDefinition);
const timer = (timerId: string, command = "start") => ({ timer: { command, displayTime: null, timerId } }) as never;
const withExtensions = (...cueExtensions: unknown[]): Cue => baseCue("c1", { cueExtensions: cueExtensions as never });

describe("the add menu", () => {
  it.each([
    ["timer with two of three timers used", withExtensions(timer(T1), timer(T2)), "timer", true],
    ["timer with all three used", withExtensions(timer(T1), timer(T2), timer(T3)), "timer", false],
    ["a second flag", withExtensions({ flag: { flagged: false, note: null } }), "flag", false],
    ["a first clock", withExtensions({ flag: { flagged: false, note: null } }), "clock", true],
    ["another OSC message", withExtensions({ osc: { sendString: "/a", networkDestinationId: null } }), "osc", true],
  ] as const)("%s", (_, cue, kind, enabled) => {
    expect(canAddExtension(cue, kind, timers.length)).toBe(enabled);
  });

  it("acts on the whole selection only when it holds the cue", () => {
    expect(extensionTargets("b", ["a", "b", "c"])).toEqual(["a", "b", "c"]);
    expect(extensionTargets("d", ["a", "b"])).toEqual(["d"]);
  });
});

describe("extension controls", () => {
  it("index each extension within its kind, skipping empty entries", () => {
    const cue = withExtensions({ osc: { sendString: "/a" } }, null, timer(T1), {}, { osc: { sendString: "/b" } }, { flag: { flagged: true } });
    expect(indexedExtensions(cue).map((e) => `${e.kind}${e.index}`)).toEqual(["osc0", "timer0", "osc1", "flag0"]);
  });

  it("show the first timer when the named one was deleted, the built-in one when none is named", () => {
    expect(shownTimer({ timerId: "deleted" }, timers).definition?.name).toBe("T1");
    expect(shownTimer({}, timers).id).toBe(T1);
    expect(shownTimer({ timerId: T3 }, timers).definition?.name).toBe("T3");
  });

  it("store a note trimmed, and only white space as no note", () => {
    expect(storedNote("  Check the haze  ")).toBe("Check the haze");
    expect(storedNote("   ")).toBeNull();
  });

  it.each([
    [61230, "01:01.23"],
    [3723000, "01:02:03"],
    [90000000, "1d 01:00:00"],
    [-5000, "-00:05.00"],
    [0, "00:00.00"],
  ])("show the recorded duration %i ms as %s", (milliseconds, text) => {
    expect(formatRecordedTime(milliseconds)).toBe(text);
  });

  it("say what a timer command does and what it recorded", () => {
    expect(timerTooltip("pause", "Show")).toBe("When triggered, this cue will pause the Show timer");
    expect(recordedTimeLine("pause", 61230)).toBe("Timer paused on 01:01.23");
    expect(recordedTimeLine("start", 1000)).toBe("Recorded Time: 00:01.00");
    expect(recordedTimeLine("start", null)).toBeUndefined();
  });

  it("name a destination by its trimmed name, else by its id", () => {
    expect(destinationLabel({ id: "d1", name: "  Desk  ", ipAddress: null, port: null } as NetworkDestination)).toBe("Desk");
    expect(destinationLabel({ id: "d1", name: " ", ipAddress: null, port: null } as NetworkDestination)).toBe("Destination d1");
  });

  it.each([
    [0, 100, 300, "right"],
    [100, 100, 300, "both"],
    [199.5, 100, 300, "left"],
    [0, 300, 300, undefined],
  ] as const)("fade a strip scrolled to %f (%i of %i wide) at %s", (left, width, total, fade) => {
    expect(fadeOf(left, width, total)).toBe(fade);
  });

  // Pills starting at 0, 31, 84, 138 and 191 on a strip that scrolls 156 px.
  it.each([
    ["forward from the start", 0, true, 31],
    ["forward from a pill's start", 31, true, 84],
    ["forward from between two pills", 100, true, 138],
    ["forward past the last full stop", 140, true, 156],
    ["forward at the end", 156, true, undefined],
    ["back from the end", 156, false, 138],
    ["back from a pill's start", 84, false, 31],
    ["back to the start", 20, false, 0],
    ["back at the start", 0, false, undefined],
  ] as const)("move a strip one pill a wheel notch: %s", (_, left, forward, stop) => {
    expect(nextPillStop([0, 31, 84, 138, 191], left, 156, forward)).toBe(stop);
  });
});

describe("the OSC test run's destination", () => {
  const desk = { id: "d1", name: "Desk", ipAddress: "10.0.0.5", port: 8000 } as NetworkDestination;
  it.each([
    ["no destinations at all", [], "d1", "No network destinations configured"],
    ["an unassigned extension", [desk], null, "No network destination selected"],
    ["a destination that is gone", [desk], "d9", "No network destination selected"],
    ["an address out of range", [{ ...desk, ipAddress: "10.0.0.256" }], "d1", "Selected network destination has no valid IP address"],
    ["a missing address", [{ ...desk, ipAddress: null }], "d1", "Selected network destination has no valid IP address"],
    ["a port out of range", [{ ...desk, port: 70000 }], "d1", "Selected network destination has no valid port"],
    ["no port", [{ ...desk, port: null }], "d1", "Selected network destination has no valid port"],
  ] as const)("refuses %s", (_, destinations, id, error) => {
    expect(resolveOscDestination(destinations as unknown as NetworkDestination[], { sendString: "/go", networkDestinationId: id }).error).toBe(error);
  });

  it("finds a usable destination", () => {
    expect(resolveOscDestination([desk], { sendString: "/go", networkDestinationId: "d1" }).destination).toBe(desk);
  });
});

import { describe, expect, it } from "vitest";

import { clickSelection, findNextReadyCue, nextVisibleCue, previousVisibleCue, shiftArrowToggle, visibilityLookup } from "./cue_run";
import { planFollow, readJumpPosition, type FollowInput } from "./follow";
import { resolveOscDestination } from "./osc_destination";
import { formatTimerValue, timerDisplayTime } from "./timers";

// Cues by id letter; categories: "v" visible, "s" skipped, "h" hidden.
const cues = (spec: string) => spec.split(" ").map((part) => ({ id: part.slice(0, -2), cueCategory: part.slice(-1) }));
const visibility = visibilityLookup([
  { id: "v", visibility: "visible" },
  { id: "s", visibility: "skipped" },
  { id: "h", visibility: "hidden" },
]);

describe("the next ready cue", () => {
  const list = cues("A:v B:v C:v D:s E:h F:v");
  it.each([
    { states: {}, called: [], next: "A" },
    { states: { C: "complete" }, called: [], next: "F", why: "nothing above the last complete cue, skipped and hidden jumped" },
    { states: { A: "complete", C: "complete" }, called: [], next: "F" },
    { states: { B: "standby" }, called: ["A"], next: "C", why: "a cue in standby is jumped over" },
    { states: { A: "standby" }, called: [], next: "B" },
    { states: {}, called: ["B"], next: "C" },
    { states: { F: "complete" }, called: [], next: undefined },
    { states: { A: "complete" }, called: ["C", "A"], next: "F", why: "the last called cue in list order is the boundary" },
  ])("with $states calling $called: $next", ({ states, called, next }) => {
    expect(findNextReadyCue(list, visibility, states, called)?.id).toBe(next);
  });

  it("counts a category it does not know as visible", () => {
    expect(findNextReadyCue(cues("A:s B:x"), visibility, {})?.id).toBe("B");
  });
});

describe("visible-cue steps", () => {
  const list = cues("A:v B:s C:h D:v E:v");
  it.each([
    { from: [], next: "A", previous: undefined },
    { from: ["A"], next: "D", previous: undefined },
    { from: ["D"], next: "E", previous: "A" },
    { from: ["E", "A"], next: "D", previous: undefined, why: "the last reference id counts" },
    { from: ["zz"], next: "A", previous: undefined },
    { from: ["E"], next: undefined, previous: "D" },
  ])("from $from: next $next, previous $previous", ({ from, next, previous }) => {
    expect(nextVisibleCue(list, visibility, from)?.id).toBe(next);
    expect(previousVisibleCue(list, visibility, from)?.id).toBe(previous);
  });
});

describe("selection by click", () => {
  const all = ["a", "b", "c", "d", "e"];
  it.each([
    { selected: [], clicked: "c", shift: false, command: false, result: ["c"] },
    { selected: ["a"], clicked: "c", shift: false, command: false, result: ["c"] },
    { selected: ["a", "c"], clicked: "c", shift: false, command: false, result: [] },
    { selected: ["a"], clicked: "c", shift: false, command: true, result: ["a", "c"] },
    { selected: ["b"], clicked: "d", shift: true, command: false, result: ["b", "c", "d"] },
    { selected: ["d", "b"], clicked: "e", shift: true, command: false, result: ["d", "b", "c", "e"], why: "from the last selected id" },
    { selected: ["zz"], clicked: "b", shift: true, command: false, result: ["b"] },
  ])("$selected, click $clicked (shift $shift, command $command): $result", ({ selected, clicked, shift, command, result }) => {
    expect(clickSelection(all, selected, clicked, { shift, command })).toEqual(result);
  });
});

describe("Shift+arrows", () => {
  // B and C are one group.
  const list = cues("A:v B:v C:v D:s E:v F:v");
  const groupOf = (id: string) => (id === "B" || id === "C" ? ["B", "C"] : [id]);
  it.each([
    { selected: [], direction: "down", toggles: "A" },
    { selected: [], direction: "up", toggles: undefined },
    { selected: ["A"], direction: "down", toggles: "B", why: "the selection is exactly one group: the cue below it" },
    { selected: ["B", "C"], direction: "down", toggles: "E", why: "skipped D is passed" },
    { selected: ["B", "C"], direction: "up", toggles: "A" },
    { selected: ["A", "B", "C"], direction: "up", toggles: "C", why: "the last group ends the span: it goes" },
    { selected: ["A", "B", "C"], direction: "down", toggles: "E" },
    { selected: ["E", "A"], direction: "down", toggles: "A", why: "the last group starts the span: it goes" },
    { selected: ["E", "A"], direction: "up", toggles: undefined },
    { selected: ["A", "F", "E"], direction: "down", toggles: "E", why: "the cue below is selected already: the last group goes" },
    { selected: ["A", "F", "E"], direction: "up", toggles: "C", why: "above the last selected id, skipped D passed" },
  ] as const)("$selected $direction toggles $toggles", ({ selected, direction, toggles }) => {
    expect(shiftArrowToggle(list, visibility, selected, direction, groupOf)).toBe(toggles);
  });
});

describe("timer values", () => {
  const up = { direction: "countUp" };
  const down = (allowNegative: boolean) => ({ direction: "countDown", startingAt: 60_000, allowNegative });
  it.each([
    { definition: up, runtime: { running: true, startTime: 1000, stashedTime: 500 }, now: 3000, value: 2500 },
    { definition: up, runtime: { running: false, startTime: 1000, stashedTime: 500 }, now: 3000, value: 500 },
    { definition: { ...up, startingAt: 10_000 }, runtime: { running: false, startTime: 0, stashedTime: 1 }, now: 0, value: 10_001 },
    { definition: down(false), runtime: { running: true, startTime: 0, stashedTime: 0 }, now: 61_000, value: 0 },
    { definition: down(true), runtime: { running: true, startTime: 0, stashedTime: 0 }, now: 61_000, value: -1000 },
    { definition: undefined, runtime: undefined, now: 5, value: 0, why: "no definition: up from 0" },
  ])("$definition at $now: $value", ({ definition, runtime, now, value }) => {
    expect(timerDisplayTime(definition, runtime, now)).toBe(value);
  });

  it.each([
    [0, "00:00.00"],
    [61_234, "01:01.23"],
    [-1000, "-00:01.00"],
    [3_599_999, "59:59.99"],
    [3_600_000, "01:00:00"],
    [86_399_000, "23:59:59"],
    [90_061_000, "1d 01:01:01"],
    [-3_661_000, "-01:01:01"],
    [Number.NaN, "00:00.00"],
  ])("%d ms reads %s", (value, text) => {
    expect(formatTimerValue(value)).toBe(text);
  });
});

describe("an OSC extension's destination", () => {
  const destination = (ipAddress: unknown, port: unknown) => ({ id: "d", name: "Desk", ipAddress, port }) as never;
  it.each([
    { list: [], id: "d", error: "No network destinations configured" },
    { list: [destination("10.0.0.1", 53000)], id: null, error: "No network destination selected" },
    { list: [destination("10.0.0.1", 53000)], id: "other", error: "No network destination selected" },
    { list: [destination("10.0.0.256", 53000)], id: "d", error: "Selected network destination has no valid IP address" },
    { list: [destination("10.0.0", 53000)], id: "d", error: "Selected network destination has no valid IP address" },
    { list: [destination("10.0.0.1000", 53000)], id: "d", error: "Selected network destination has no valid IP address" },
    { list: [destination(null, 53000)], id: "d", error: "Selected network destination has no valid IP address" },
    { list: [destination("10.0.0.1", 65536)], id: "d", error: "Selected network destination has no valid port" },
    { list: [destination("10.0.0.1", null)], id: "d", error: "Selected network destination has no valid port" },
    { list: [destination("10.0.0.1", 8000)], id: "d", error: undefined },
  ])("$list.0.ipAddress:$list.0.port ($id): $error", ({ list, id, error }) => {
    const check = resolveOscDestination(list, { sendString: "/go", networkDestinationId: id });
    expect(check.error).toBe(error);
    if (!error) expect(check.destination?.id).toBe("d");
  });
});

describe("following a cue", () => {
  const base: FollowInput = { mode: "alwaysFollow", jumpPosition: 0, viewTop: 1000, viewHeight: 600, cueY: 3000, groupYs: [], cuePage: 4, currentPage: 2 };
  it.each([
    { change: { jumpPosition: 0.5 }, plan: { kind: "scroll", top: 2700 }, why: "the cue lands 300 px from the top" },
    { change: { jumpPosition: 0 }, plan: { kind: "scroll", top: 2950 } },
    { change: { jumpPosition: 1 }, plan: { kind: "scroll", top: 2450 } },
    { change: { mode: "manualScrolling" }, plan: { kind: "stay" } },
    { change: { mode: "pageByPage" }, plan: { kind: "page", page: 4 } },
    { change: { mode: "pageByPage", currentPage: 4 }, plan: { kind: "stay" } },
    { change: { mode: "jumpWhenOffScreen", cueY: 1300 }, plan: { kind: "stay" } },
    { change: { mode: "jumpWhenOffScreen", cueY: 1020 }, plan: { kind: "scroll", top: 970 }, why: "within 25 px of the top edge" },
    { change: { mode: "jumpWhenOffScreen", cueY: 1300, groupYs: [1590] }, plan: { kind: "scroll", top: 1250 }, why: "a group member near the bottom edge" },
    { change: { cueY: 3000, groupYs: [2500] }, plan: { kind: "scroll", top: 2475 }, why: "the group's span is kept in view" },
    { change: { cueY: 3000, groupYs: [1000] }, plan: { kind: "scroll", top: 2950 }, why: "a span taller than the view is not fitted" },
    { change: { cueY: 10 }, plan: { kind: "scroll", top: 0 } },
  ] as const)("$change: $plan", ({ change, plan }) => {
    expect(planFollow({ ...base, ...change })).toEqual(plan);
  });

  it.each([
    [undefined, 0],
    [Number.NaN, 0],
    [1.5, 1],
    [-2, 0],
    [0.25, 0.25],
  ])("a jump position of %s reads %s", (value, read) => expect(readJumpPosition(value)).toBe(read));
});

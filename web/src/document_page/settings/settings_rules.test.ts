import { describe, expect, it } from "vitest";

import { followPosition, followPositionText } from "./DisplaySection";
import { initialSection, matchingSections, nextItemColor, shownSections } from "./sections";
import { formatStartTime, parseStartTime } from "./start_time";

const ids = (sections: { id: string }[]) => sections.map((section) => section.id);

describe("the settings sections", () => {
  const all = shownSections(true);

  it("offers the server and application sections only inside the application", () => {
    expect(ids(all)).toEqual(["Display", "Cue Categories", "Timers", "Warnings", "Networking", "Global"]);
    expect(ids(shownSections(false))).toEqual(["Display", "Cue Categories", "Timers", "Warnings"]);
  });

  it.each([
    ["lan", ["Networking"]],
    ["  THEME ", ["Global"]],
    ["colour", ["Cue Categories"]],
    ["follow", ["Display"]],
    // The title, blurb and keywords are searched as one text.
    ["categories types, colours", ["Cue Categories"]],
    ["cue size", ["Display"]],
    ["", ["Display", "Cue Categories", "Timers", "Warnings", "Networking", "Global"]],
    ["nothing like it", []],
  ])("the query %j finds %j", (query, expected) => expect(ids(matchingSections(all, query))).toEqual(expected));

  it.each([
    ["the section asked for wins", "Timers", "Warnings", "Timers"],
    ["else the stored one", null, "Warnings", "Warnings"],
    ["a stored section not offered gives way to the first", null, "Networking", "Display"],
    ["an unknown section gives way to the first", "Sound", 42, "Display"],
  ])("%s", (_case, asked, stored, expected) =>
    expect(initialSection(shownSections(false), asked as string | null, stored)).toBe(expected),
  );

  it("colours new items in turn, starting again after six", () => {
    expect([0, 1, 5, 6, 7].map(nextItemColor)).toEqual(["#0002ff", "#FF6D6A", "#E9EC6B", "#0002ff", "#FF6D6A"]);
  });
});

describe("a timer's starting time", () => {
  it.each([
    ["90", 90_000, "00:01:30"],
    ["1:30", 90_000, "00:01:30"],
    ["1:00:00", 3_600_000, "01:00:00"],
    [" 05:07 ", 307_000, "00:05:07"],
    ["0", 0, "00:00:00"],
    ["100:00:00", 360_000_000, "100:00:00"],
    // The largest time a 32-bit count of milliseconds holds, in whole seconds.
    ["1193:02:47", 4_294_967_000, "1193:02:47"],
    ["1193:02:48", undefined, undefined],
    ["4294968", undefined, undefined],
    ["1:60", undefined, undefined],
    ["1:60:00", undefined, undefined],
    // Minutes may pass 59 when no hours are given.
    ["61:00", 3_660_000, "01:01:00"],
    ["1:2:3:4", undefined, undefined],
    ["", undefined, undefined],
    ["1:", undefined, undefined],
    ["-5", undefined, undefined],
    ["1.5", undefined, undefined],
  ])("%j is %j ms, shown %j", (text, milliseconds, shown) => {
    expect(parseStartTime(text)).toBe(milliseconds);
    if (milliseconds !== undefined) expect(formatStartTime(milliseconds)).toBe(shown);
  });
});

describe("the follow position", () => {
  it.each([
    [0.004, 0, "Top of screen"],
    [0.011, 0.01, "Top of screen"],
    [0.333, 0.33, "33% down the screen"],
    [0.985, 0.99, "Bottom of screen"],
    [1.2, 1, "Bottom of screen"],
    [-0.3, 0, "Top of screen"],
  ])("a slider at %j lands at %j, spoken %j", (raw, position, spoken) => {
    expect(followPosition(raw)).toBe(position);
    expect(followPositionText(followPosition(raw))).toBe(spoken);
  });
});

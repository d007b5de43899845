import { describe, expect, it } from "vitest";

import { DEFAULT_TIMER_ID } from "../constants";
import { normalizeCsvExportSettings, PAGE_CSV_EXPORT_DEFAULTS } from "../export_settings";
import { cue, idSource, LX, show, SX, testEnv } from "../testing/builders";
import { fakeSharedLibrary } from "../testing/fake_shared_library";
import type { ShowState, UserSettings } from "../types";
import * as categories from "./categories";
import * as extensions from "./cue_extensions";
import * as cues from "./cues";
import * as definitions from "./definitions";
import * as user from "./user_settings_actions";
import * as warnings from "./warnings";

const ids = (state: ShowState) => state.cues.map((c) => c.id);

describe("adding cues", () => {
  it("skips a cue whose category does not exist", () => {
    const state = show();
    cues.addNewCues(state, testEnv(), [{ cueCategory: "nope", cuePosition: { x: 0, y: 0, page: 1 } }]);
    expect(state.cues).toEqual([]);
  });

  it("gives new ids to cues whose ids are taken, also by each other", () => {
    const state = show([cue("taken")]);
    const at = { x: 0, y: 0, page: 1 };
    cues.addNewCues(state, testEnv({ newId: idSource(["taken", "n1", "n2"]) }), [
      { id: "taken", cueCategory: LX, cuePosition: at },
      { id: "taken", cueCategory: LX, cuePosition: at },
      { id: "free", cueCategory: LX, cuePosition: at },
    ]);
    expect(ids(state).sort()).toEqual(["free", "n1", "n2", "taken"]);
  });

  it("fills defaults and the category's default extensions, then sorts", () => {
    const state = show([cue("top", { cuePosition: { x: 0, y: 700, page: 1 } })]);
    state.cueCategories[0]!.defaultCueExtensions = ["flag", "timer", "bogus"];
    cues.addNewCues(state, testEnv({ newId: idSource(["new"]) }), [{ cueCategory: LX, cuePosition: { x: 0, y: 900, page: 1 } }]);
    expect(ids(state)).toEqual(["new", "top"]);
    expect(state.cues[0]).toEqual({
      id: "new",
      cueNumber: "0",
      cueCategory: LX,
      cueNotes: "",
      cueDescription: "",
      cueDestination: null,
      cuePosition: { x: 0, y: 900, page: 1 },
      cueExtensions: [
        { flag: { flagged: false, note: null } },
        { timer: { command: "start", displayTime: null, timerId: DEFAULT_TIMER_ID } },
      ],
      ignoredWarningTypes: [],
      cueDestinationShape: "none",
      cueDestinationStrikethrough: false,
    });
  });

  it("fails as a whole when the shared library finds a cue invalid", () => {
    const state = show();
    const env = testEnv({ shared: fakeSharedLibrary({ validateCueState: () => { throw "bad cue"; } }) });
    expect(() => cues.addNewCues(state, env, [{ cueCategory: LX, cuePosition: { x: 0, y: 0, page: 1 } }])).toThrow("bad cue");
  });
});

describe("cue edits", () => {
  it("deleting a cue clears the destinations that linked to it", () => {
    const state = show([cue("a", { cueDestination: { cueId: "b" } }), cue("b"), cue("c", { cueDestination: { cueId: "a" } })]);
    cues.deleteCues(state, ["b"]);
    expect(state.cues.map((c) => c.cueDestination)).toEqual([null, { cueId: "a" }]);
  });

  it.each([
    { shape: "circle", stored: "circle" },
    { shape: "square", stored: "none" },
    { shape: null, stored: "none" },
  ])("a destination shape $shape is stored as $stored", ({ shape, stored }) => {
    const state = show([cue("a")]);
    cues.updateCueDestinationShape(state, "a", shape);
    expect(state.cues[0]!.cueDestinationShape).toBe(stored);
  });

  it("numbers cues by position, skipping empty numbers; clamps a position's y and re-sorts", () => {
    const state = show([cue("a", { cuePosition: { x: 0, y: 100, page: 1 } }), cue("b", { cuePosition: { x: 0, y: 50, page: 1 } })]);
    cues.updateCueNumbers(state, ["a", "b"], ["", "7"]);
    expect(state.cues.map((c) => c.cueNumber)).toEqual(["a", "7"]);
    cues.updateCuePosition(state, "b", 5000, 800);
    expect(ids(state)).toEqual(["b", "a"]);
    expect(state.cues[0]!.cuePosition.y).toBe(800);
  });

  it("a highlight needs a page destination; clearing resets shape and strikethrough", () => {
    const state = show([cue("a", { cueDestination: { cueId: "b" } }), cue("b")]);
    cues.updateCueHighlightPosition(state, "a", { x: 1, y: 1, page: 1 });
    expect(state.cues[0]!.cueDestination).toEqual({ cueId: "b" });
    cues.updateCueArrowPosition(state, "a", { x: 2, y: 2, page: 1 });
    cues.updateCueHighlightPosition(state, "a", { x: 3, y: 3, page: 1 });
    expect(state.cues[0]!.cueDestination).toEqual({ pagePosition: { x: 2, y: 2, page: 1 }, highlightPosition: { x: 3, y: 3, page: 1 } });
    cues.cycleCueDestinationShape(state, "a");
    cues.toggleCueDestinationStrikethrough(state, "a");
    cues.clearCueDestination(state, "a");
    expect(state.cues[0]).toMatchObject({ cueDestination: null, cueDestinationShape: "none", cueDestinationStrikethrough: false });
  });

  it("migrating positions replaces or removes page destinations and does not sort", () => {
    const page = { pagePosition: { x: 1, y: 1, page: 1 }, highlightPosition: null };
    const state = show([cue("a", { cueDestination: page }), cue("b", { cueDestination: page }), cue("c", { cueDestination: { cueId: "a" } })]);
    cues.migrateCuePositions(state, [
      { cueId: "a", position: { x: 0, y: 0, page: 9 }, pagePosition: null },
      { cueId: "b", position: { x: 0, y: 1, page: 1 }, pagePosition: { x: 5, y: 5, page: 2 }, secondPagePosition: { x: 6, y: 6, page: 2 } },
      { cueId: "c", position: { x: 0, y: 2, page: 1 }, pagePosition: null },
    ]);
    expect(ids(state)).toEqual(["a", "b", "c"]);
    expect(state.cues.map((c) => c.cueDestination)).toEqual([
      null,
      { pagePosition: { x: 5, y: 5, page: 2 }, highlightPosition: { x: 6, y: 6, page: 2 } },
      { cueId: "a" },
    ]);
  });

  it("moves by deltas across pages, taking the destination along without its highlight", () => {
    const state = show([
      cue("a", {
        cuePosition: { x: 10, y: 780, page: 2 },
        cueDestination: { pagePosition: { x: 10, y: 790, page: 2 }, highlightPosition: { x: 1, y: 1, page: 2 } },
      }),
    ]);
    const metrics = { heights: [800, 800, 800], widths: [600, 600, 600] };
    cues.updateCuePositionsByDeltas(state, testEnv(), [{ cueId: "a", dy: 100, ...metrics, moveDestination: true }]);
    const moved = state.cues[0]!;
    expect(moved.cuePosition.page).toBe(1);
    expect(moved.cueDestination).toMatchObject({ pagePosition: { page: 1 }, highlightPosition: null });
  });

  it.each([
    {
      name: "moveCuesAfterPage brings cues and their destinations onto the last page",
      act: (s: ShowState) => cues.moveCuesAfterPage(s, 2),
      expected: [
        { id: "stays", page: 1, destination: null },
        { id: "beyond", page: 2, destination: { pagePosition: { x: 0, y: 0, page: 2 }, highlightPosition: null } },
      ],
    },
    {
      name: "deleteCuesAfterPage removes them and every destination that pointed there",
      act: (s: ShowState) => cues.deleteCuesAfterPage(s, 2),
      expected: [{ id: "stays", page: 1, destination: null }],
    },
  ])("$name", ({ act, expected }) => {
    const far = { pagePosition: { x: 0, y: 0, page: 4 }, highlightPosition: null };
    const state = show([cue("stays", { cueDestination: far }), cue("beyond", { cuePosition: { x: 0, y: 0, page: 5 }, cueDestination: far })]);
    act(state);
    expect(state.cues.map((c) => ({ id: c.id, page: c.cuePosition.page, destination: c.cueDestination }))).toEqual(expected);
  });
});

describe("cue extensions", () => {
  const flag = { flag: { flagged: true, note: null } };
  const timerOn = (timerId: string) => ({ timer: { command: "start" as const, displayTime: null, timerId } });

  it.each([
    { name: "timer when every timer is used", kind: "timer" as const, before: [timerOn(DEFAULT_TIMER_ID)], added: 0 },
    { name: "flag when the cue has one", kind: "flag" as const, before: [flag], added: 0 },
    { name: "osc always", kind: "osc" as const, before: [{ osc: { sendString: "/x", networkDestinationId: null } }], added: 1 },
    { name: "clock when the cue has none", kind: "clock" as const, before: [flag], added: 1 },
  ])("addCueExtensionData adds $name", ({ kind, before, added }) => {
    const state = show([cue("a", { cueExtensions: structuredClone(before) })]);
    extensions.addCueExtensionData(state, ["a"], kind);
    expect(state.cues[0]!.cueExtensions).toHaveLength(before.length + added);
  });

  it("a new timer extension takes the first timer the cue does not use; osc the first destination", () => {
    const state = show([cue("a", { cueExtensions: [timerOn(DEFAULT_TIMER_ID)] })]);
    state.settings.timers.push({ ...state.settings.timers[0]!, id: "t2" });
    extensions.addCueExtensionData(state, ["a"], "timer");
    extensions.addCueExtensionData(state, ["a"], "osc");
    expect(state.cues[0]!.cueExtensions.slice(1)).toEqual([
      timerOn("t2"),
      { osc: { sendString: "/osc/command arg1", networkDestinationId: state.settings.networkDestinations[0]!.id } },
    ]);
  });

  it("replaces, appends, retimes and removes by the index within a kind", () => {
    const state = show([cue("a", { cueExtensions: [flag, timerOn("t1"), timerOn("t2")] })]);
    extensions.setCueExtensionData(state, "a", timerOn("t9"), 1);
    extensions.setCueExtensionData(state, "a", { clock: { displayTime: null } });
    extensions.setCueExtensionData(state, "a", { unknown: {} });
    extensions.setCueTimerId(state, ["a"], "t1", 1);
    extensions.setCueTimerId(state, ["a"], "t5", 0);
    expect(state.cues[0]!.cueExtensions).toEqual([flag, timerOn("t5"), timerOn("t9"), { clock: { displayTime: null } }]);
    extensions.setCueTimerId(state, ["a"], "t9", 0);
    expect(state.cues[0]!.cueExtensions[1]).toEqual(timerOn("t5"));
    extensions.removeCueExtensionData(state, "a", "timer");
    extensions.removeCueExtensionData(state, "a", "osc");
    expect(state.cues[0]!.cueExtensions).toEqual([flag, timerOn("t5"), { clock: { displayTime: null } }]);
  });
});

describe("categories", () => {
  it.each([
    { from: 0, to: 4, order: [SX, "c3", "c4", LX] },
    { from: 2, to: 0, order: ["c3", LX, SX, "c4"] },
    { from: -1, to: 0, order: [LX, SX, "c3", "c4"] },
    { from: 0, to: 5, order: [LX, SX, "c3", "c4"] },
    { from: 4, to: 0, order: [LX, SX, "c3", "c4"] },
  ])("moving from $from to $to", ({ from, to, order }) => {
    const state = show();
    state.cueCategories[2]!.id = "c3";
    state.cueCategories[3]!.id = "c4";
    categories.moveCueCategoryPosition(state, from, to);
    expect(state.cueCategories.map((c) => c.id)).toEqual(order);
  });

  it("a new category defaults its members and is visible for every user", () => {
    const state = show();
    state.userSettingsByUsername.ben = structuredClone(state.userSettingsByUsername.__default__!);
    const id = categories.addCueCategory(state, testEnv({ newId: idSource(["n"]) }), { shortHand: "ABCDEFGHI" });
    expect(state.cueCategories.at(-1)).toMatchObject({ id: "n", fullName: "New Category", shortHand: "ABCDEF", color: "#000000", defaultCueExtensions: ["flag"] });
    for (const entry of Object.values(state.userSettingsByUsername)) expect(entry.viewSettings.cueCategoryVisibility[id]).toBe("visible");
  });

  it("deleting a category removes its cues, links to them and its visibility entries", () => {
    const state = show([cue("a"), cue("b", { cueCategory: SX, cueDestination: { cueId: "a" } })]);
    state.userSettingsByUsername.__default__!.viewSettings.cueCategoryVisibility = { [LX]: "hidden", [SX]: "visible" };
    categories.deleteCueCategory(state, LX);
    expect(state.cues.map((c) => [c.id, c.cueDestination])).toEqual([["b", null]]);
    expect(state.userSettingsByUsername.__default__!.viewSettings.cueCategoryVisibility).toEqual({ [SX]: "visible" });
  });

  it("cuts short names on whole characters and keeps default extensions unique", () => {
    const state = show();
    categories.updateCueCategoryShortName(state, LX, "🎭🎭🎭🎭🎭🎭🎭");
    categories.setCueCategoryExtension(state, LX, "flag", true);
    categories.setCueCategoryExtension(state, LX, "osc", true);
    categories.setCueCategoryExtension(state, LX, "nonsense", true);
    expect(state.cueCategories[0]).toMatchObject({ shortHand: "🎭".repeat(6), defaultCueExtensions: ["flag", "osc"] });
  });
});

describe("timers, destinations and warnings", () => {
  const stopwatch = (timerId: string) => ({
    id: `w-${timerId}`,
    widgetType: { stopwatch: { timerId } },
    position: { x: 0, y: 0, horizontalAnchor: "left" as const, verticalAnchor: "top" as const },
    size: { width: 0, height: 0 },
  });

  it("the default timer cannot be deleted; another takes its extensions and stopwatches along", () => {
    const state = show([cue("a", { cueExtensions: [{ timer: { command: "start", displayTime: null, timerId: "t2" } }] })]);
    definitions.addTimerDefinition(state, testEnv({ newId: idSource(["t2"]) }));
    state.userSettingsByUsername.ben = structuredClone(state.userSettingsByUsername.__default__!);
    state.userSettingsByUsername.ben.widgetsWindowLayout.widgets.push(stopwatch("t2"), stopwatch(DEFAULT_TIMER_ID));
    expect(definitions.deleteTimerDefinition(state, DEFAULT_TIMER_ID)).toBe(false);
    expect(definitions.deleteTimerDefinition(state, "t2")).toBe(true);
    expect(state.settings.timers.map((t) => t.id)).toEqual([DEFAULT_TIMER_ID]);
    expect(state.cues[0]!.cueExtensions).toEqual([]);
    expect(state.userSettingsByUsername.ben.widgetsWindowLayout.widgets.map((w) => w.id)).toEqual([`w-${DEFAULT_TIMER_ID}`]);
  });

  it("new definitions get named after their ids; updates skip the id", () => {
    const state = show();
    const env = testEnv({ newId: idSource(["t9", "d9"]) });
    definitions.addTimerDefinition(state, env);
    definitions.addNetworkDestination(state, env, { port: 53000 });
    definitions.updateTimerDefinition(state, "t9", { id: "hijack", name: "Act 1", color: undefined });
    expect(state.settings.timers.at(-1)).toEqual({ id: "t9", name: "Act 1", color: "#7033FF", direction: "countUp", startingAt: 0, allowNegative: false });
    expect(state.settings.networkDestinations.at(-1)).toEqual({ port: 53000, id: "d9", name: "Destination d9", ipAddress: null });
  });

  it("deleting a destination clears it from OSC extensions", () => {
    const state = show([cue("a", { cueExtensions: [{ osc: { sendString: "/go", networkDestinationId: "d1" } }] })]);
    state.settings.networkDestinations.push({ id: "d1", name: "x", ipAddress: null, port: null });
    definitions.deleteNetworkDestination(state, "d1");
    expect(state.cues[0]!.cueExtensions[0]).toEqual({ osc: { sendString: "/go", networkDestinationId: null } });
  });

  it("ignoring twice stores the type once; unignoring removes it; show-wide disabling likewise", () => {
    const state = show([cue("a")]);
    warnings.ignoreWarning(state, "a", "duplicateCueNumber");
    warnings.ignoreWarning(state, "a", "duplicateCueNumber");
    expect(state.cues[0]!.ignoredWarningTypes).toEqual(["duplicateCueNumber"]);
    warnings.unignoreWarning(state, "a", "duplicateCueNumber");
    expect(state.cues[0]!.ignoredWarningTypes).toEqual([]);
    warnings.setWarningTypeDisabled(state, "obscuredCue", true);
    warnings.setWarningTypeDisabled(state, "obscuredCue", true);
    expect(state.settings.disabledWarningTypes).toEqual(["obscuredCue"]);
    warnings.setWarningTypeDisabled(state, "obscuredCue", false);
    expect(state.settings.disabledWarningTypes).toEqual([]);
  });
});

describe("user settings", () => {
  const entry = (state: ShowState) => state.userSettingsByUsername.__default__!;

  it.each([
    { value: 1.7, stored: 1 },
    { value: -0.2, stored: 0 },
    { value: 0.25, stored: 0.25 },
    { value: "0.5", stored: 0 },
    { value: Number.NaN, stored: 0 },
  ])("jump position $value is stored as $stored", ({ value, stored }) => {
    const state = show();
    user.setPerformanceCueJumpPosition(state, testEnv(), value);
    expect(entry(state).performanceCueJumpPosition).toBe(stored);
  });

  it("ignores unknown follow modes; section names must be strings", () => {
    const state = show();
    user.setPerformanceCueFollowMode(state, testEnv(), "pageByPage");
    user.setPerformanceCueFollowMode(state, testEnv(), "sideways");
    user.setActiveSettingsSection(state, testEnv(), 42);
    expect(entry(state)).toMatchObject({ performanceCueFollowMode: "pageByPage", activeSettingsSection: null });
  });

  it("widgets go to the named layout, which is created when missing; front means last", () => {
    const state = show();
    delete (entry(state) as Partial<UserSettings>).widgetsWindowLayout;
    const env = testEnv({ newId: idSource(["w1", "w2"]) });
    const at = { x: 0, y: 0, horizontalAnchor: "left" as const, verticalAnchor: "top" as const };
    user.addWidget(state, env, "goButton", undefined, at, { width: 1, height: 1 }, "widgetsWindow");
    user.addWidget(state, env, "timerList", undefined, at, { width: 1, height: 1 }, "widgetsWindow");
    user.bringWidgetToFront(state, env, "w1", "widgetsWindow");
    expect(entry(state).widgetsWindowLayout.widgets.map((w) => w.id)).toEqual(["w2", "w1"]);
    expect(entry(state).performanceLayout.widgets).toHaveLength(2);
  });

  it("claiming the default user copies the owner's settings, or takes over __default__", () => {
    const fresh = show();
    entry(fresh).performanceCueJumpPosition = 0.4;
    user.claimDefaultUser(fresh, testEnv(), "  anna ");
    expect(fresh.root.defaultUsername).toBe("anna");
    expect(Object.keys(fresh.userSettingsByUsername)).toEqual(["anna"]);
    expect(fresh.userSettingsByUsername.anna!.performanceCueJumpPosition).toBe(0.4);
    user.claimDefaultUser(fresh, testEnv(), "ben");
    expect(fresh.root.defaultUsername).toBe("anna");
    expect(fresh.userSettingsByUsername.ben!.performanceCueJumpPosition).toBe(0.4);
    user.claimDefaultUser(fresh, testEnv(), "   ");
    expect(Object.keys(fresh.userSettingsByUsername)).toEqual(["anna", "ben"]);
  });

  it("CSV actions keep the settings in their current form", () => {
    const state = show();
    const env = testEnv();
    entry(state).csvExportSettings = { visibilityOption: "onlyVisibleCues" };
    user.setCsvExportFormat(state, env, "etcEos");
    user.setCsvExportVisibilityOption(state, env, "allCues");
    user.toggleCsvExportColumn(state, env, "notes");
    user.setCsvExportCueListNumber(state, env, "12");
    expect(entry(state).csvExportSettings).toEqual({
      format: "etcEos",
      standardTable: { selectedColumns: ["cueNumber", "category", "description", "pageNumber"], visibilityOption: "onlyVisibleCues" },
      etcEos: { cueListNumber: "12", visibilityOption: "allCues" },
    });
  });
});

describe("CSV export settings forms", () => {
  const all = ["cueNumber", "category", "notes", "description", "pageNumber"];
  it.each([
    {
      name: "the oldest form with a visibility only",
      stored: { visibilityOption: "onlyVisibleCues" },
      expected: {
        format: "standardTable",
        standardTable: { selectedColumns: all, visibilityOption: "onlyVisibleCues" },
        etcEos: { cueListNumber: "1", visibilityOption: "onlyVisibleCues" },
      },
    },
    {
      name: "an older form with only the Eos section",
      stored: { etcEos: { cueListNumber: "4", visibilityOption: "onlyVisibleCues" } },
      expected: {
        format: "etcEos",
        standardTable: { selectedColumns: all, visibilityOption: "onlyVisibleCues" },
        etcEos: { cueListNumber: "4", visibilityOption: "onlyVisibleCues" },
      },
    },
    {
      name: "the current form with columns out of order and unknown ones",
      stored: {
        format: "weird",
        standardTable: { selectedColumns: ["pageNumber", "bogus", "cueNumber"], visibilityOption: "x" },
        etcEos: { cueListNumber: 7 },
      },
      expected: {
        format: "standardTable",
        standardTable: { selectedColumns: ["cueNumber", "pageNumber"], visibilityOption: "allCues" },
        etcEos: { cueListNumber: "1", visibilityOption: "allCues" },
      },
    },
    {
      name: "the current form with every column unticked keeps none",
      stored: { format: "standardTable", standardTable: { selectedColumns: [], visibilityOption: "allCues" }, etcEos: {} },
      expected: {
        format: "standardTable",
        standardTable: { selectedColumns: [], visibilityOption: "allCues" },
        etcEos: { cueListNumber: "1", visibilityOption: "allCues" },
      },
    },
    { name: "something else", stored: 42, expected: PAGE_CSV_EXPORT_DEFAULTS },
  ])("$name", ({ stored, expected }) => {
    expect(normalizeCsvExportSettings(stored, PAGE_CSV_EXPORT_DEFAULTS)).toEqual(expected);
  });
});

// The cue warning rules: for each kind a table of shows where it fires and
// where it does not, how ignoring and disabling act, the cue-number order and
// the detail texts.
import { describe, expect, it } from "vitest";

import { cue as baseCue, LX, SX } from "../testing/builders";
import type { Cue } from "../types";
import { compareCueNumbers, parseCueNumber } from "./cue_number_order";
import { enabledWarningTypes, WARNING_TYPES, type WarningType } from "./warning_kinds";
import { warningMessage } from "./warning_messages";
import { computeWarnings, findObscuringCues, type WarningCheckInput } from "./warning_rules";

const TIMER = "00000000-0000-4000-8000-000000000001";
const OTHER_TIMER = "5b0c9d1e-0000-4000-8000-000000000777";

function cue(id: string, number: string, overrides: Partial<Cue> = {}): Cue {
  return baseCue(id, { cueNumber: number, ignoredWarningTypes: [], cuePosition: { x: 0, y: 800 - Number(id.replace(/\D/g, "")) * 50, page: 1 }, ...overrides });
}
const at = (x: number, y: number, page = 1) => ({ cuePosition: { x, y, page } });
const timer = (command: string, timerId = TIMER) => ({ timer: { command, displayTime: null, timerId } }) as never;
const osc = (networkDestinationId: string | null) => ({ osc: { sendString: "/go", networkDestinationId } }) as never;
const linkTo = (id: string) => ({ cueDestination: { cueId: id } });

function flagged(kind: WarningType, cues: Cue[], options: Partial<WarningCheckInput> = {}): string[] {
  const warnings = computeWarnings({ cues, independantNumbersForCueCategories: false, cueScale: 1, ...options });
  return Object.values(warnings)
    .filter((warning) => warning.warningType === kind)
    .map((warning) => warning.cueId);
}

interface RuleCase {
  name: string;
  kind: WarningType;
  cues: Cue[];
  options?: Partial<WarningCheckInput>;
  flags: string[];
}

const cases: RuleCase[] = [
  // duplicate numbers
  { name: "two empty numbers are duplicates", kind: "duplicateCueNumber", cues: [cue("c1", ""), cue("c2", "")], flags: ["c1", "c2"] },
  { name: "LX1 and SX1 without independent numbering", kind: "duplicateCueNumber", cues: [cue("c1", "1"), cue("c2", "1", { cueCategory: SX })], flags: ["c1", "c2"] },
  {
    name: "LX1 and SX1 with independent numbering",
    kind: "duplicateCueNumber",
    cues: [cue("c1", "1"), cue("c2", "1", { cueCategory: SX })],
    options: { independantNumbersForCueCategories: true },
    flags: [],
  },
  { name: "numbers compare exactly (no trimming, case kept)", kind: "duplicateCueNumber", cues: [cue("c1", "1a"), cue("c2", "1A"), cue("c3", " 1a")], flags: [] },
  // out of order
  { name: "1, 3, 2, 4 flags only the 3", kind: "cueNumberOutOfOrder", cues: [cue("c1", "1"), cue("c2", "3"), cue("c3", "2"), cue("c4", "4")], flags: ["c2"] },
  { name: "2a before 2", kind: "cueNumberOutOfOrder", cues: [cue("c1", "2a"), cue("c2", "2")], flags: ["c1"] },
  { name: "1.10 before 1.9", kind: "cueNumberOutOfOrder", cues: [cue("c1", "1.10"), cue("c2", "1.9")], flags: ["c1"] },
  { name: "Q5 before P6", kind: "cueNumberOutOfOrder", cues: [cue("c1", "Q5"), cue("c2", "P6")], flags: [] },
  {
    name: "independent numbering: LX 2, SX 1, LX 3",
    kind: "cueNumberOutOfOrder",
    cues: [cue("c1", "2"), cue("c2", "1", { cueCategory: SX }), cue("c3", "3")],
    options: { independantNumbersForCueCategories: true },
    flags: [],
  },
  { name: "script order, not list order, decides", kind: "cueNumberOutOfOrder", cues: [cue("c1", "1", at(0, 100)), cue("c2", "2", at(0, 700))], flags: ["c2"] },
  { name: "one cue is never out of order", kind: "cueNumberOutOfOrder", cues: [cue("c1", "9")], flags: [] },
  // unassigned OSC
  { name: "an OSC extension without destination", kind: "unassignedOscDestination", cues: [cue("c1", "1", { cueExtensions: [osc(null)] })], flags: ["c1"] },
  {
    name: "an OSC extension with a destination",
    kind: "unassignedOscDestination",
    cues: [cue("c1", "1", { cueExtensions: [osc("5b0c9d1e-0000-4000-8000-000000000001"), { flag: { flagged: true, note: null } }] })],
    flags: [],
  },
  { name: "an OSC extension whose destination is missing", kind: "unassignedOscDestination", cues: [cue("c1", "1", { cueExtensions: [{ osc: { sendString: "/x" } } as never] })], flags: ["c1"] },
  // incompatible linked
  {
    name: "linked start + start on one timer",
    kind: "incompatibleLinkedCueExtensions",
    cues: [cue("c1", "1", { cueExtensions: [timer("start")] }), cue("c2", "2", { ...linkTo("c1"), cueExtensions: [timer("start")] })],
    flags: ["c1", "c2"],
  },
  {
    name: "linked start + pause, through a third cue",
    kind: "incompatibleLinkedCueExtensions",
    cues: [
      cue("c1", "1", { cueExtensions: [timer("start")] }),
      cue("c2", "2", linkTo("c1")),
      cue("c3", "3", { ...linkTo("c2"), cueExtensions: [timer("pause"), timer("record", OTHER_TIMER)] }),
    ],
    flags: ["c1", "c3"],
  },
  {
    name: "linked start + reset is fine",
    kind: "incompatibleLinkedCueExtensions",
    cues: [cue("c1", "1", { cueExtensions: [timer("start")] }), cue("c2", "2", { ...linkTo("c1"), cueExtensions: [timer("reset")] })],
    flags: [],
  },
  {
    name: "start on different timers is fine",
    kind: "incompatibleLinkedCueExtensions",
    cues: [cue("c1", "1", { cueExtensions: [timer("start")] }), cue("c2", "2", { ...linkTo("c1"), cueExtensions: [timer("start", OTHER_TIMER)] })],
    flags: [],
  },
  {
    name: "an unlinked cue's start does not conflict",
    kind: "incompatibleLinkedCueExtensions",
    cues: [cue("c1", "1", { cueExtensions: [timer("start")] }), cue("c2", "2", linkTo("c1")), cue("c3", "3", { cueExtensions: [timer("start")] })],
    flags: [],
  },
  // obscured
  { name: "(100, 500) and (150, 470) overlap: the earlier is covered", kind: "obscuredCue", cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", at(150, 470))], flags: ["c1"] },
  { name: "list order decides, not height", kind: "obscuredCue", cues: [cue("c1", "1", at(150, 470)), cue("c2", "2", at(100, 500))], flags: ["c1"] },
  { name: "dx = 110 does not overlap", kind: "obscuredCue", cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", at(210, 470))], flags: [] },
  { name: "dy = 35 does not overlap", kind: "obscuredCue", cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", at(150, 465))], flags: [] },
  { name: "other pages never overlap", kind: "obscuredCue", cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", at(100, 500, 2))], flags: [] },
  { name: "cue scale 2 doubles the boxes", kind: "obscuredCue", cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", at(300, 450))], options: { cueScale: 2 }, flags: ["c1"] },
  {
    name: "a marker past the page edge is moved in (580 on a 595 page starts at 475)",
    kind: "obscuredCue",
    cues: [cue("c1", "1", at(580, 500)), cue("c2", "2", at(380, 500))],
    options: { pageWidths: [595] },
    flags: ["c1"],
  },
  { name: "without the page width it stays at 580", kind: "obscuredCue", cues: [cue("c1", "1", at(580, 500)), cue("c2", "2", at(380, 500))], flags: [] },
];

describe("cue warning rules", () => {
  it.each(cases)("$kind: $name", ({ kind, cues, options, flags }) => {
    expect(flagged(kind, cues, options)).toEqual(flags);
  });

  it.each(cases.filter((c) => c.flags.length > 0))("$kind ignored on a cue: $name", ({ kind, cues, options, flags }) => {
    const ignoring = cues.map((c) => (c.id === flags[0] ? { ...c, ignoredWarningTypes: [kind] } : c));
    const warnings = computeWarnings({ cues: ignoring, independantNumbersForCueCategories: false, cueScale: 1, ...options });
    const ofKind = Object.values(warnings).filter((w) => w.warningType === kind);
    // Still found, but marked ignored on that cue only.
    expect(ofKind.map((w) => [w.cueId, w.ignored])).toEqual(flags.map((id) => [id, id === flags[0]]));
  });

  it.each(cases.filter((c) => c.flags.length > 0))("$kind disabled for the show: $name", ({ kind, cues, options }) => {
    const kinds = enabledWarningTypes({ disabledWarningTypes: [kind] });
    expect(kinds).toEqual(WARNING_TYPES.filter((k) => k !== kind));
    expect(flagged(kind, cues, { ...options, warningTypesToCheck: kinds })).toEqual([]);
  });

  it("keys each warning by cue and kind, kinds in check order per cue", () => {
    const cues = [cue("c1", "2", { cueExtensions: [osc(null)], ...at(100, 500) }), cue("c2", "2", at(150, 480))];
    const warnings = computeWarnings({ cues, independantNumbersForCueCategories: false, cueScale: 1 });
    expect(Object.keys(warnings)).toEqual([
      "c1-duplicateCueNumber",
      "c2-duplicateCueNumber",
      "c1-unassignedOscDestination",
      "c1-obscuredCue",
    ]);
    expect(warnings["c1-obscuredCue"]).toEqual({ cueId: "c1", warningType: "obscuredCue", ignored: false });
  });

  it("reads a missing or odd settings record as nothing disabled", () => {
    expect(enabledWarningTypes(undefined)).toEqual(WARNING_TYPES);
    expect(enabledWarningTypes({ disabledWarningTypes: "obscuredCue" })).toEqual(WARNING_TYPES);
  });
});

describe("cue numbers in order", () => {
  it.each([
    ["LX5", "SX3", 1],
    ["1", "1.0", -1],
    ["7", "007", 0],
    ["2", "2a", -1],
    ["10", "9", 1],
    ["A", "B", -1],
    ["x", "0", 1],
    ["1.9", "1.10", -1],
    ["2B", "2a", 1],
  ] as const)("%s against %s", (a, b, expected) => {
    expect(Math.sign(compareCueNumbers(a, b))).toBe(expected);
    expect(Math.sign(compareCueNumbers(b, a))).toBe(-expected || 0);
  });

  it("parses prefix, segments and the letter right after the core", () => {
    expect(parseCueNumber("LX 12.5b")).toEqual({ prefix: "lx ", segments: [12, 5], letter: 2 });
    expect(parseCueNumber("Go")).toEqual({ prefix: "go", segments: [], letter: 0 });
    expect(parseCueNumber("3..4")).toEqual({ prefix: "", segments: [3], letter: 0 });
  });
});

describe("warning detail texts", () => {
  const categories = [
    { id: LX, shortHand: "LX" },
    { id: SX, shortHand: "SX" },
  ];
  const timers = [{ id: TIMER, name: "Show" }];
  const text = (cues: Cue[], cueId: string, warningType: WarningType, independent = false) =>
    warningMessage({ cueId, warningType }, { cues, categories, independantNumbersForCueCategories: independent, timers, cueScale: 1 });

  it.each([
    {
      kind: "duplicateCueNumber" as const,
      cues: [cue("c1", "4"), cue("c2", "4", { cueCategory: SX, ...at(0, 100, 3) }), cue("c3", "4", { cuePosition: null as never })],
      expected: "Duplicate cue number with SX4 on Page 3, LX4 on Page ?",
    },
    { kind: "duplicateCueNumber" as const, cues: [cue("c1", "4"), cue("c2", "5")], expected: "Duplicate Cue Number" },
    { kind: "cueNumberOutOfOrder" as const, cues: [cue("c1", "3"), cue("c2", "2")], expected: "Cue number 3 appears out of sequence before cue number 2" },
    { kind: "cueNumberOutOfOrder" as const, cues: [cue("c1", "3")], expected: "Cue Number Out of Order" },
    { kind: "unassignedOscDestination" as const, cues: [cue("c1", "1")], expected: "OSC Destination Unassigned" },
    {
      kind: "incompatibleLinkedCueExtensions" as const,
      cues: [
        cue("c1", "1", { cueExtensions: [timer("start"), timer("pause", OTHER_TIMER)] }),
        cue("c2", "2", { ...linkTo("c1"), cueExtensions: [timer("start"), timer("pause", OTHER_TIMER)] }),
      ],
      expected: `Linked cues have incompatible timer commands: (start, start) on Show timer; (pause, pause) on timer ${OTHER_TIMER} timer`,
    },
    {
      kind: "obscuredCue" as const,
      cues: [cue("c1", "1", at(100, 500)), cue("c2", "2", { cueCategory: SX, ...at(150, 470) }), cue("c3", "3", at(120, 520))],
      expected: "Obscured by SX2 on Page 1, LX3 on Page 1 in performance mode",
    },
    { kind: "obscuredCue" as const, cues: [cue("c1", "1", at(100, 500))], expected: "Cue Obscured" },
  ])("$kind: $expected", ({ kind, cues, expected }) => {
    expect(text(cues, "c1", kind)).toBe(expected);
  });

  it("a cue that is gone gives the kind's title", () => {
    expect(text([], "gone", "obscuredCue")).toBe("Cue Obscured");
  });

  it("finds the covering cues of one cue", () => {
    const cues = [cue("c1", "1", at(100, 500)), cue("c2", "2", at(150, 470)), cue("c3", "3", at(400, 500))];
    expect(findObscuringCues(cues[0]!, cues, 1).map((c) => c.id)).toEqual(["c2"]);
    expect(findObscuringCues(cues[1]!, cues, 1)).toEqual([]);
  });
});

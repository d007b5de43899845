import { afterEach, describe, expect, it } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../test-support/shell";
import { inputCuesOf, listenToMigrationProgress, migratedPositionsOf } from "./cue_migration";
import type { CueState } from "./file_struct";
import type { MigrationReport } from "./pdf_migration";

afterEach(outsideApp);

function cue(id: string, number: string, destination: CueState["cueDestination"]): CueState {
  return {
    id,
    cueNumber: number,
    cueCategory: "00000000-0000-4000-8000-000000000101",
    cueNotes: null,
    cueDestination: destination,
    cuePosition: { x: 40, y: 700, page: 2 },
    cueDescription: "",
    cueExtensions: [],
    ignoredWarningTypes: [],
    cueDestinationShape: "none",
    cueDestinationStrikethrough: false,
  } as CueState;
}

describe("the cues a migration takes", () => {
  it("gives page destinations as points and leaves links to other cues out", () => {
    const cues = [
      cue("a", "1", null),
      cue("b", "2", { pagePosition: { x: 120, y: 640, page: 2 }, highlightPosition: { x: 300, y: 600, page: 2 } }),
      cue("c", "3", { pagePosition: { x: 120, y: 620, page: 3 }, highlightPosition: null }),
      cue("d", "4", { cueId: "a" }),
    ];
    expect(inputCuesOf(cues).map((c) => [c.id, c.pagePosition, c.pagePosition2])).toEqual([
      ["a", null, null],
      ["b", { x: 120, y: 640, page: 2 }, { x: 300, y: 600, page: 2 }],
      ["c", { x: 120, y: 620, page: 3 }, null],
      ["d", null, null],
    ]);
    expect(inputCuesOf(cues)[0]).toEqual({
      id: "a",
      cueNumber: "1",
      cuePosition: { x: 40, y: 700, page: 2 },
      pagePosition: null,
      pagePosition2: null,
    });
  });
});

describe("the positions a report writes back", () => {
  it("moves the cues that got a position and keeps the others", () => {
    const report: MigrationReport = {
      cues: [
        { id: "a", cueNumber: "1", cuePosition: { x: 40, y: 680, page: 3 }, pagePosition: null, pagePosition2: null, fullyMigrated: true },
        { id: "b", cueNumber: "2", cuePosition: null, pagePosition: null, pagePosition2: null, fullyMigrated: false },
        {
          id: "c",
          cueNumber: "3",
          cuePosition: { x: 40, y: 660, page: 3 },
          pagePosition: { x: 130, y: 660, page: 3 },
          pagePosition2: null,
          fullyMigrated: true,
        },
      ],
      totalCues: 3,
      successfullyMapped: 2,
      nulledCueNumbers: ["2"],
    };
    expect(migratedPositionsOf(report)).toEqual([
      { cueId: "a", position: { x: 40, y: 680, page: 3 }, pagePosition: null, secondPagePosition: null },
      { cueId: "c", position: { x: 40, y: 660, page: 3 }, pagePosition: { x: 130, y: 660, page: 3 }, secondPagePosition: null },
    ]);
  });
});

describe("the progress of one migration", () => {
  it("hears only the events of its own job", async () => {
    insideApp("Document:1-Pdf");
    const core = fakeCore();
    const heard: unknown[] = [];
    const stop = await listenToMigrationProgress("mine", (p) => heard.push([p.stage, p.progress]));
    core.send("PdfMigrationProgress", { stage: "extracting", progress: 0.1, jobId: "an-earlier-one" });
    core.send("PdfMigrationProgress", { stage: "aligning", progress: 0.4, jobId: "mine" });
    await settle();
    stop();
    expect(heard).toEqual([["aligning", 0.4]]);
  });
});

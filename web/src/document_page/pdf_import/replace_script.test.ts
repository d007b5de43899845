import { describe, expect, it } from "vitest";

import { cue } from "../../replica/testing/builders";
import type { PagePoint, ShowState } from "../../replica/types";
import type { MigrationReport, OutputCue } from "../../common/pdf_migration";
import { at, LETTER, NEW_PDF, OLD_PDF, stage } from "./fake_script_host";
import type { ReplaceScriptInput } from "../../pdf_import/use_pdf_import";
import { replaceScript, type PageSize } from "./replace_script";

function input(overrides: Partial<ReplaceScriptInput> = {}): ReplaceScriptInput & { warnings: string[] } {
  const warnings: string[] = [];
  return {
    pdf: NEW_PDF,
    jobId: "pdf-import-3",
    migrate: true,
    migrationId: "migration-7",
    isCancelled: () => false,
    warn: (text) => warnings.push(text),
    warnings,
    ...overrides,
  };
}

function output(id: string, cuePosition: PagePoint | null, pagePosition: PagePoint | null = null, pagePosition2: PagePoint | null = null): OutputCue {
  return { id, cueNumber: id, cuePosition, pagePosition, pagePosition2, fullyMigrated: cuePosition !== null };
}

function report(cues: OutputCue[]): MigrationReport {
  const mapped = cues.filter((c) => c.fullyMigrated);
  return {
    cues,
    totalCues: cues.length,
    successfullyMapped: mapped.length,
    nulledCueNumbers: cues.filter((c) => !c.fullyMigrated).map((c) => c.cueNumber),
  };
}

const positions = (state: ShowState) =>
  Object.fromEntries(state.cues.map((c) => [c.id, [c.cuePosition, c.cueDestination ?? null]]));

describe("replacing the script with a revised PDF", () => {
  it("asks the core to migrate the show's cues from the viewer's PDF to the import job's and writes back what it found", async () => {
    const s = stage({
      cues: [
        cue("a", { cuePosition: at(1, 700) }),
        cue("b", { cuePosition: at(2, 400), cueDestination: { pagePosition: at(2, 380, 200), highlightPosition: at(2, 360, 300) } }),
        cue("c", { cuePosition: at(3, 300), cueDestination: { pagePosition: at(3, 280, 200), highlightPosition: null } }),
      ],
      answer: report([
        output("a", at(2, 650)),
        output("b", at(3, 420), at(3, 400, 210), null),
        output("c", null),
      ]),
    });
    const run = input();
    const result = await replaceScript(s.host, run);

    expect(s.migrations).toEqual([
      {
        oldPdfData: OLD_PDF,
        newPdfData: null,
        newPdfJobId: "pdf-import-3",
        jobId: "migration-7",
        cuesJson: JSON.stringify([
          { id: "a", cueNumber: "a", cuePosition: at(1, 700), pagePosition: null, pagePosition2: null },
          { id: "b", cueNumber: "b", cuePosition: at(2, 400), pagePosition: at(2, 380, 200), pagePosition2: at(2, 360, 300) },
          { id: "c", cueNumber: "c", cuePosition: at(3, 300), pagePosition: at(3, 280, 200), pagePosition2: null },
        ]),
      },
    ]);
    expect(result).toEqual({ loaded: true, report: expect.objectContaining({ successfullyMapped: 2 }) });
    expect(positions(s.show)).toEqual({
      a: [at(2, 650), null],
      b: [at(3, 420), { pagePosition: at(3, 400, 210), highlightPosition: null }],
      // No position found: the cue keeps its own, and its destination.
      c: [at(3, 300), { pagePosition: at(3, 280, 200), highlightPosition: null }],
    });
    expect(s.opened).toEqual([NEW_PDF]);
    // The page takes the new PDF first: the old one's pages must not bound the new positions.
    expect(s.events).toEqual(["open", "migrateCuePositions", "zoomOut"]);
    expect(run.warnings).toEqual([]);
  });

  it("changes nothing when the import is cancelled while the core migrates", async () => {
    let cancelled = false;
    const s = stage({
      cues: [cue("a", { cuePosition: at(1, 700) })],
      answer: report([output("a", at(2, 650))]),
      onMigrate: () => (cancelled = true),
    });
    const before = structuredClone(s.show.cues);
    const result = await replaceScript(s.host, input({ isCancelled: () => cancelled }));
    expect(result).toEqual({ loaded: false, report: null });
    expect(s.show.cues).toEqual(before);
    expect(s.opened).toEqual([]);
  });

  it.each([
    ["a failure", { failure: "Failed to open PDF: no objects found" }, ["Cue position migration failed: Failed to open PDF: no objects found. Cue positions were left unchanged."]],
    ["a cancel in the core (null)", null, []],
  ])("keeps the positions and still opens the new script after %s", async (_, answer, warnings) => {
    const s = stage({ cues: [cue("a", { cuePosition: at(1, 700) })], answer });
    const run = input();
    expect(await replaceScript(s.host, run)).toEqual({ loaded: true, report: null });
    expect(positions(s.show)).toEqual({ a: [at(1, 700), null] });
    expect(run.warnings).toEqual(warnings);
    expect(s.opened).toEqual([NEW_PDF]);
  });

  it("opens the new script without asking the core when migration is off or the show has no cues", async () => {
    const off = stage({ cues: [cue("a", { cuePosition: at(1, 700) })] });
    expect(await replaceScript(off.host, input({ migrate: false }))).toEqual({ loaded: true, report: null });
    const empty = stage({ cues: [] });
    expect(await replaceScript(empty.host, input())).toEqual({ loaded: true, report: null });
    expect([off.migrations, empty.migrations]).toEqual([[], []]);
    expect([off.opened, empty.opened]).toEqual([[NEW_PDF], [NEW_PDF]]);
    // Without cues there is nothing to keep on the pages.
    expect(empty.events).toEqual(["open"]);
  });

  it("does nothing without a script in the viewer", async () => {
    const s = stage({ cues: [cue("a")], viewer: false });
    expect(await replaceScript(s.host, input())).toEqual({ loaded: false, report: null });
    expect(s.events).toEqual([]);
  });

  it("moves cues beyond a shortened script onto its last page", async () => {
    const s = stage({
      cues: [
        cue("a", { cuePosition: at(2, 600) }),
        cue("b", { cuePosition: at(4, 500), cueDestination: { pagePosition: at(4, 480, 200), highlightPosition: null } }),
        // Stays on its page but points beyond the end: loses its destination.
        cue("c", { cuePosition: at(3, 400), cueDestination: { pagePosition: at(5, 300, 200), highlightPosition: null } }),
      ],
      oldPages: 5,
      newSizes: Array(3).fill(LETTER),
    });
    await replaceScript(s.host, input({ migrate: false }));
    expect(positions(s.show)).toEqual({
      a: [at(2, 600), null],
      b: [at(3, 500), { pagePosition: at(3, 480, 200), highlightPosition: null }],
      c: [at(3, 400), null],
    });
    expect(s.events).toEqual(["open", "clearAllCueSelections", "moveCuesAfterPage", "recomputeCueWarnings", "zoomOut"]);
  });

  it("leaves a shortened script's cues alone when none lies beyond its end", async () => {
    const s = stage({ cues: [cue("a", { cuePosition: at(2, 600) })], oldPages: 5, newSizes: Array(3).fill(LETTER) });
    await replaceScript(s.host, input({ migrate: false }));
    expect(s.events).toEqual(["open", "zoomOut"]);
  });

  it("brings marks above or beside their page back onto it, each against its own page's size", async () => {
    const small: PageSize = { width: 420, height: 595 };
    const s = stage({
      cues: [
        cue("high", { cuePosition: at(2, 700) }),
        cue("fits", { cuePosition: at(1, 700) }),
        cue("arrowOff", { cuePosition: at(2, 300), cueDestination: { pagePosition: at(2, 300, 500), highlightPosition: at(2, 250, 100) } }),
        cue("highlightOff", { cuePosition: at(2, 200), cueDestination: { pagePosition: at(2, 200, 100), highlightPosition: at(2, 620, 100) } }),
        cue("tiny", { cuePosition: at(3, 40) }),
      ],
      newSizes: [LETTER, small, { width: 100, height: 20 }],
      oldPages: 3,
    });
    await replaceScript(s.host, input({ migrate: false }));
    expect(positions(s.show)).toEqual({
      high: [at(2, 570), null],
      fits: [at(1, 700), null],
      arrowOff: [at(2, 300), null],
      highlightOff: [at(2, 200), { pagePosition: at(2, 200, 100), highlightPosition: null }],
      // 25 points below the top would be below the page: held at its bottom.
      tiny: [at(3, 0), null],
    });
    expect(s.events.at(-1)).toBe("zoomOut");
  });
});

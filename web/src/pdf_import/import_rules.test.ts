import { describe, expect, it } from "vitest";

import { formatElapsed } from "./elapsed_time";
import {
  applyOptimizationProgress,
  droppedPath,
  migrationUnavailable,
  pageCountWarning,
  progressRows,
  scanSummary,
  type PdfTextScan,
  type WorkingState,
} from "./import_rules";

const scan = (pageCount: number, totalWords = 1000, isScanned = false): PdfTextScan => ({
  pageCount,
  pagesWithText: isScanned ? 0 : pageCount,
  totalWords,
  isScanned,
});

describe("the elapsed time", () => {
  it.each([
    [0, "00:00.00"],
    [65_200, "01:05.20"],
    [3_599_999, "59:59.99"],
    [3_723_000, "01:02:03"],
    [86_400_000 + 3_723_450, "1d 01:02:03"],
  ])("%d ms reads %s", (ms, text) => expect(formatElapsed(ms)).toBe(text));
});

describe("the page-count warning", () => {
  it.each([
    [10, 11, true, [], null],
    [10, 12, true, [], "Page count is significantly larger than existing document"],
    [10, 8, true, [], null],
    [10, 7, true, [], "Page count is significantly lower than existing document"],
    [10, 8, false, [9, 10, 10, 3], "3 cue(s) on the last 2 page(s) will be moved to the last page"],
    [10, 8, false, [1, 8], null],
    [10, 10, false, [9], null],
  ])("old %d, new %d, migrating %s, cues on %j", (before, after, migrate, cues, warning) =>
    expect(pageCountWarning(scan(before), scan(after), migrate, cues)).toBe(warning),
  );

  it("needs both scans", () => expect(pageCountWarning(null, scan(20), true, [])).toBeNull());
});

describe("whether migration is possible", () => {
  it("not for a scanned script or fewer than 500 words on either side", () => {
    expect(migrationUnavailable(scan(3, 0, true), null)).toBe(true);
    expect(migrationUnavailable(scan(3, 499), scan(3, 5000))).toBe(true);
    expect(migrationUnavailable(scan(3, 5000), scan(3, 499))).toBe(true);
    expect(migrationUnavailable(scan(3, 500), scan(3, 500))).toBe(false);
    expect(migrationUnavailable(null, null)).toBe(false);
  });
});

describe("the progress rows", () => {
  const working = (change: Partial<WorkingState>): WorkingState => ({
    fileName: "Hamlet.PDF",
    optimizeDone: false,
    optimizationProgress: null,
    progressStage: "extracting",
    migrationProgress: null,
    showMigrationSteps: false,
    ...change,
  });

  it("show the optimisation for a PDF name in any case, with its image count", () => {
    const rows = progressRows(
      working({
        optimizationProgress: { jobId: "j", fileName: "f", phase: "Optimizing", completedImages: 3, totalImages: 12 },
      }),
    );
    expect(rows.map((r) => [r.label, r.status, r.value])).toEqual([
      ["Optimizing PDF images", "active", 0.25],
      ["Preparing import", "active", null],
    ]);
    expect(progressRows(working({ fileName: "Hamlet.shw" })).map((r) => r.label)).toEqual(["Preparing import"]);
  });

  it("follow the migration's stage and hold each bar within 0 and 1", () => {
    const rows = progressRows(
      working({ optimizeDone: true, showMigrationSteps: true, progressStage: "aligning", migrationProgress: 0.5 }),
    );
    expect(rows.map((r) => r.status)).toEqual(["done", "done", "done", "active", "pending", "pending"]);
    expect(rows[3]?.value).toBeCloseTo(0.15 / 0.35);
    expect(rows[4]?.value).toBe(0);
    expect(rows[2]?.value).toBe(1);
    const unknown = progressRows(working({ showMigrationSteps: true, progressStage: "aligning" }));
    expect(unknown.slice(2).map((r) => r.status)).toEqual(["pending", "pending", "pending", "pending"]);
  });
});

describe("progress events", () => {
  const event = (phase: string, source?: string) => ({
    jobId: "pdf-optimization-3",
    fileName: "a.pdf",
    phase,
    completedImages: 0,
    totalImages: 0,
    ...(source ? { source } : {}),
  });

  it("of the dialog's own job keep its id until it ends", () => {
    expect(applyOptimizationProgress(event("Scanning", "pdf_import_modal"))).toMatchObject({
      optimizationJobId: "pdf-optimization-3",
      progressStage: "optimizing",
    });
    expect(applyOptimizationProgress(event("Cancelled", "pdf_import_modal"))).toEqual({
      optimizationProgress: null,
      optimizationJobId: null,
    });
    expect(applyOptimizationProgress(event("Optimizing"))).toEqual({ progressStage: "optimizing" });
  });
});

describe("small texts", () => {
  it("summarise a scan with digit grouping and the page count's number", () => {
    expect(scanSummary(scan(1, 4))).toBe("1 page · 4 words");
    expect(scanSummary(scan(12, 12345))).toBe(`12 pages · ${(12345).toLocaleString()} words`);
  });

  it("read the first local path of a drop", () => {
    expect(droppedPath("file:///home/sm/My%20Script.pdf\r\nfile:///b.pdf")).toBe("/home/sm/My Script.pdf");
    expect(droppedPath("# comment\nfile://localhost/a.pdf")).toBe("/a.pdf");
    expect(droppedPath("https://example.com/a.pdf")).toBeNull();
    expect(droppedPath("file://server/share/a.pdf")).toBeNull();
  });
});

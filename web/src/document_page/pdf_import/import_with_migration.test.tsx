// @vitest-environment jsdom
// The document page's "Import PDF" with cue migration against a fake core:
// opened for a file, it shows both scans; it shows only its own migration's
// progress, applies the report to the show and sums it up; a cancel while the
// core migrates stops the core's migration and leaves the show as it was.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, describe, expect, it } from "vitest";

import { PdfImportDialog, usePdfImport, type DocumentImportTarget } from "../../pdf_import";
import type { MigrationReport } from "../../common/pdf_migration";
import { cue } from "../../replica/testing/builders";
import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { at, stage, type Stage } from "./fake_script_host";
import { migrateThroughCore, replaceScript } from "./replace_script";

afterEach(() => {
  cleanup();
  outsideApp();
});

const SCRIPT = { pageCount: 4, pagesWithText: 4, totalWords: 1200, isScanned: false };

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

// Opened as the page's modal slot opens it: for a file, or for none.
function ImportDialog({ target, path }: { target: DocumentImportTarget; path?: string }) {
  const controller = usePdfImport({ newDocument: false, target });
  const { openFor } = controller;
  useEffect(() => openFor(path ? { path } : null), [openFor, path]);
  return controller.state.open ? <PdfImportDialog controller={controller} newDocument={false} target={target} /> : null;
}

function targetOf(s: Stage): DocumentImportTarget {
  return {
    viewerReady: true,
    currentPdfBytes: async () => new Uint8Array([1]),
    cuePages: () => s.show.cues.map((c) => c.cuePosition.page),
    replaceScript: (input) => replaceScript(s.host, input),
  };
}

// A show of three cues, the third with an arrow the revision loses.
function threeCues() {
  return stage({
    cues: [
      cue("a", { cueNumber: "1", cuePosition: at(1, 700) }),
      cue("b", { cueNumber: "2", cuePosition: at(2, 400) }),
      cue("c", { cueNumber: "3", cuePosition: at(3, 300), cueDestination: { pagePosition: at(3, 280, 200), highlightPosition: null } }),
    ],
    migrate: migrateThroughCore,
  });
}

const REPORT: MigrationReport = {
  cues: [
    { id: "a", cueNumber: "1", cuePosition: at(2, 650), pagePosition: null, pagePosition2: null, fullyMigrated: true },
    { id: "b", cueNumber: "2", cuePosition: at(3, 420), pagePosition: null, pagePosition2: null, fullyMigrated: true },
    { id: "c", cueNumber: "3", cuePosition: at(4, 300), pagePosition: null, pagePosition2: null, fullyMigrated: false },
  ],
  totalCues: 3,
  successfullyMapped: 2,
  nulledCueNumbers: ["3"],
};

const CURRENT_SCAN = { pageCount: 3, pagesWithText: 3, totalWords: 2100, isScanned: false };

function documentCore(migration: Promise<string | null>) {
  insideApp("Document:1-Pdf");
  return fakeCore({
    scan_pdf_text_content: (args) => ((args as { pdfData?: unknown }).pdfData ? CURRENT_SCAN : SCRIPT),
    pick_pdf_import_file: () => ({ jobId: "pdf-import-2", fileName: "Revised.pdf", filePath: "/s/Revised.pdf" }),
    load_pdf_import_file: (args) => ({ jobId: "pdf-import-3", fileName: "Dropped.pdf", filePath: (args as { path: string }).path }),
    take_pending_pdf_import_command: () => null,
    check_pdf_optimization: () => null,
    optimize_pdf_for_import: () => null,
    get_pdf_import_bytes: () => new Uint8Array([37, 80, 68, 70]),
    migrate_cue_positions_from_pdfs: () => migration,
    cancel_pdf_inspection_command: () => null,
    cancel_pdf_optimization_command: () => null,
    clear_pdf_import_job: () => null,
  });
}

const compareCells = () => [...document.querySelectorAll(".pdf-import-compare td")].map((td) => td.textContent);

async function startImport(migration: Promise<string | null>) {
  const core = documentCore(migration);
  const s = threeCues();
  render(<ImportDialog target={targetOf(s)} />);
  await act(settle);
  fireEvent.keyDown(screen.getByRole("button", { name: /Drag and drop/ }), { key: "Enter" });
  await act(settle);
  await act(settle);
  fireEvent.click(screen.getByText("Confirm Import"));
  for (let i = 0; i < 5; i++) await act(settle);
  const [call] = core.named("migrate_cue_positions_from_pdfs");
  if (!call) throw new Error("the dialog never asked the core to migrate");
  return { core, s, migrationId: (call.args as { jobId: string }).jobId };
}

const rowStatus = (label: string) => screen.getByText(label).closest("li")?.getAttribute("data-status");

describe("importing a revised script with migration", () => {
  it("opened for a file, compares the current PDF's scan with the file's", async () => {
    const core = documentCore(new Promise(() => undefined));
    render(<ImportDialog target={targetOf(threeCues())} path="/s/Dropped.pdf" />);
    for (let i = 0; i < 4; i++) await act(settle);
    expect(screen.getByText("Dropped.pdf")).toBeTruthy();
    expect(compareCells()).toEqual(["3", "4", (2100).toLocaleString(), (1200).toLocaleString()]);
    expect(core.named("cancel_pdf_inspection_command")).toEqual([]);
  });

  it("follows its own migration's progress, then writes the report into the show and sums it up", async () => {
    const migration = deferred<string | null>();
    const { core, s, migrationId } = await startImport(migration.promise);
    expect(core.named("migrate_cue_positions_from_pdfs")[0]!.args).toMatchObject({ newPdfJobId: "pdf-import-2", newPdfData: null });

    await act(async () => {
      core.send("PdfMigrationProgress", { stage: "aligning", progress: 0.5, jobId: migrationId });
      core.send("PdfMigrationProgress", { stage: "done", progress: 1, jobId: "another-windows-migration" });
      await settle();
    });
    expect(rowStatus("Extracting text from the PDFs")).toBe("done");
    expect(rowStatus("Aligning document text")).toBe("active");
    expect(rowStatus("Matching cue positions")).toBe("pending");

    await act(async () => {
      migration.resolve(JSON.stringify(REPORT));
      await settle();
    });
    for (let i = 0; i < 3; i++) await act(settle);
    expect(screen.getByRole("heading", { name: "Import Complete" })).toBeTruthy();
    expect(screen.getByText("2 of 3 cue(s) were successfully mapped to the new PDF.")).toBeTruthy();
    expect(screen.getByText(/1 cue\(s\) had their arrow position \/ cue destination cleared/)).toBeTruthy();
    expect(screen.getByText("Cue 3")).toBeTruthy();
    expect(s.show.cues.map((c) => [c.id, c.cuePosition.page, c.cueDestination])).toEqual([
      ["a", 2, null],
      ["b", 3, null],
      ["c", 4, null],
    ]);
    expect(s.opened).toHaveLength(1);
  });

  it("stops the core's migration on cancel and leaves the show as it was", async () => {
    const migration = deferred<string | null>();
    const { core, s, migrationId } = await startImport(migration.promise);
    const before = structuredClone(s.show.cues);

    fireEvent.click(screen.getByText("Cancel Import"));
    await act(settle);
    fireEvent.click(screen.getByText("Cancel import"));
    await act(settle);
    expect(core.named("cancel_pdf_inspection_command").map((c) => c.args)).toContainEqual({ jobId: migrationId });

    // The core answers a cancelled migration with null; a late report changes nothing either.
    await act(async () => {
      migration.resolve(JSON.stringify(REPORT));
      await settle();
    });
    for (let i = 0; i < 3; i++) await act(settle);
    expect(s.show.cues).toEqual(before);
    expect(s.opened).toEqual([]);
    expect(screen.queryByRole("heading", { name: "Import Complete" })).toBeNull();
  });
});

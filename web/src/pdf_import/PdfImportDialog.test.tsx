// @vitest-environment jsdom
// The import dialog against a fake core: loading a handed-over file, its
// scans, a new show made after the optimisation, a cancel in the middle,
// a failed new show kept for another try, and the document form's road.
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../test-support/shell";
import { PdfImportDialog } from "./PdfImportDialog";
import { PdfImportModal } from "./PdfImportModal";
import { usePdfImport, type DocumentImportTarget, type ReplaceScriptInput } from "./use_pdf_import";

afterEach(() => {
  cleanup();
  outsideApp();
});

const WARNING =
  "Orvelle has detected that this PDF contains many large images and is likely a scanned script. It requires optimization before using. Orvelle recommends PDF exports containing text over scanned scripts where possible.";

function deferred<T>() {
  let resolve!: (value: T) => void;
  const promise = new Promise<T>((done) => (resolve = done));
  return { promise, resolve };
}

function NewDocumentDialog() {
  return <PdfImportModal controller={usePdfImport({ newDocument: true })} />;
}

type Answers = Record<string, (args: Record<string, unknown>) => unknown>;

function welcomeCore(answers: Answers = {}) {
  insideApp("Welcome");
  return fakeCore({
    take_pending_pdf_import_command: () => null,
    load_pdf_import_file: (args) => {
      const { path } = args as { path: string };
      return { jobId: "pdf-import-0", fileName: path.split("/").pop(), filePath: path };
    },
    check_pdf_optimization: () => WARNING,
    scan_pdf_text_content: () => ({ pageCount: 2, pagesWithText: 0, totalWords: 0, isScanned: true }),
    cancel_pdf_inspection_command: () => null,
    clear_pdf_import_job: () => null,
    optimize_pdf_for_import: () => null,
    new_document_from_pdf: () => null,
    cancel_pdf_optimization_command: () => null,
    ...(answers as Record<string, (args: unknown) => unknown>),
  });
}

async function openWith(core: ReturnType<typeof welcomeCore>, payload: unknown) {
  await act(settle);
  await act(async () => {
    core.send("OpenPdfImport", payload, "Welcome");
    await settle();
  });
  await act(settle);
}

// The new-document form with a handed-over file, its answers given.
async function renderNewDocument(core: ReturnType<typeof welcomeCore>, payload: unknown) {
  render(<NewDocumentDialog />);
  await openWith(core, payload);
}

// A scanned file whose optimisation runs until the test finishes it, with
// Create Document already clicked.
async function optimisingScan() {
  const optimizing = deferred<null>();
  const core = welcomeCore({ optimize_pdf_for_import: () => optimizing.promise });
  await renderNewDocument(core, { path: "/scripts/Scan.pdf" });
  fireEvent.click(screen.getByText("Create Document"));
  await act(settle);
  return { core, optimizing };
}

async function reportProgress(core: ReturnType<typeof welcomeCore>, jobId: string, completedImages: number) {
  await act(async () => {
    core.send(
      "PdfOptimizationProgress",
      { jobId, fileName: "Scan.pdf", phase: "Optimizing", completedImages, totalImages: 4, source: "pdf_import_modal" },
      "Welcome",
    );
    await settle();
  });
}

describe("the new-document form", () => {
  it("loads a handed-over file, shows its scan and image check, then makes the show after the optimisation", async () => {
    const core = welcomeCore();
    await renderNewDocument(core, { path: "/scripts/Hamlet.PDF", newDocumentDirectory: "/shows" });

    expect(screen.getByRole("heading", { name: "New Document" })).toBeTruthy();
    expect(core.named("take_pending_pdf_import_command")).toHaveLength(2); // at start, and on the event
    expect(screen.getByText("Hamlet.PDF")).toBeTruthy();
    expect(screen.getByText("2 pages · 0 words")).toBeTruthy();
    expect(screen.getByText(WARNING)).toBeTruthy();
    expect(core.named("check_pdf_optimization")[0]?.args).toMatchObject({ importJobId: "pdf-import-0" });
    expect(screen.getByLabelText("Optimization pass - Reduces PDF file size for performance")).toBeTruthy();

    fireEvent.click(screen.getByText("Create Document"));
    await act(settle);
    expect(core.named("optimize_pdf_for_import")[0]?.args).toEqual({ importJobId: "pdf-import-0", fileName: "Hamlet.PDF" });
    expect(core.named("new_document_from_pdf")[0]?.args).toEqual({
      importJobId: "pdf-import-0",
      pdfPath: "/scripts/Hamlet.PDF",
      saveDirectory: "/shows",
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("takes a path that waited for the page, once", async () => {
    let pending: string | null = "/scripts/Early.pdf";
    const core = welcomeCore({ take_pending_pdf_import_command: () => [pending, (pending = null)][0] });
    render(<NewDocumentDialog />);
    await act(settle);
    await act(settle);
    expect(screen.getByText("Early.pdf")).toBeTruthy();
    expect(core.named("load_pdf_import_file")).toHaveLength(1);
  });

  it("stops a running optimisation on cancel, clears the job and makes no show", async () => {
    const { core, optimizing } = await optimisingScan();
    await reportProgress(core, "pdf-optimization-7", 1);
    expect(screen.getByRole("progressbar", { name: "Optimizing PDF images" }).getAttribute("value")).toBe("0.25");

    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByText("Cancel import?")).toBeTruthy();
    fireEvent.click(screen.getByText("Keep importing"));
    expect(screen.queryByText("Cancel import?")).toBeNull();
    fireEvent.click(screen.getByText("Cancel Import"));
    fireEvent.click(screen.getByText("Cancel import"));
    await act(settle);
    expect(core.named("cancel_pdf_optimization_command")[0]?.args).toEqual({ jobId: "pdf-optimization-7" });
    expect(screen.queryByRole("dialog")).toBeNull();

    await act(async () => {
      optimizing.resolve(null);
      await settle();
    });
    expect(core.named("new_document_from_pdf")).toHaveLength(0);
    expect(core.named("clear_pdf_import_job").length).toBeGreaterThanOrEqual(2); // by the reset, and after the optimisation
  });

  // The last images finish while the cancel question is open: the import
  // waits for the answer, and only "Keep importing" makes the show.
  it.each([
    ["Cancel import", 0],
    ["Keep importing", 1],
  ])("holds a finished optimisation while the cancel question is open, then answers %s", async (answer, shows) => {
    const { core, optimizing } = await optimisingScan();
    await reportProgress(core, "pdf-optimization-3", 3);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.getByText("Cancel import?")).toBeTruthy();
    await act(async () => {
      optimizing.resolve(null);
      await settle();
    });
    expect(core.named("new_document_from_pdf")).toHaveLength(0);
    expect(screen.getByText("Cancel import?")).toBeTruthy();

    fireEvent.click(screen.getByText(answer));
    await act(settle);
    expect(core.named("new_document_from_pdf")).toHaveLength(shows);
    expect(screen.queryByRole("dialog")).toBeNull();
    if (!shows) expect(core.named("clear_pdf_import_job").map((c) => c.args)).toContainEqual({ importJobId: "pdf-import-0" });
  });

  it("offers no cancel once the new show is on its way", async () => {
    const opening = deferred<null>();
    const core = welcomeCore({ new_document_from_pdf: () => opening.promise });
    await renderNewDocument(core, { path: "/scripts/Scan.pdf" });
    fireEvent.click(screen.getByText("Create Document"));
    await act(settle);
    expect(core.named("new_document_from_pdf")).toHaveLength(1);
    fireEvent.keyDown(document, { key: "Escape" });
    expect(screen.queryByText("Cancel import?")).toBeNull();
    await act(async () => {
      opening.resolve(null);
      await settle();
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("keeps the file when the show cannot be made, so Back and Create Document try again", async () => {
    let fail = true;
    const core = welcomeCore({
      new_document_from_pdf: () => {
        if (fail) throw "the document could not be opened";
        return null;
      },
    });
    await renderNewDocument(core, { path: "/scripts/Hamlet.pdf" });
    fireEvent.click(screen.getByText("Create Document"));
    await act(settle);
    expect(screen.getByRole("heading", { name: "PDF Import Errored" })).toBeTruthy();
    expect(screen.getByRole("alert").textContent).toBe(
      "Failed to create the new document: the document could not be opened",
    );
    expect(core.named("clear_pdf_import_job")).toHaveLength(0);

    fireEvent.click(screen.getByText("Back"));
    expect(screen.getByText("Hamlet.pdf")).toBeTruthy();
    fail = false;
    fireEvent.click(screen.getByText("Create Document"));
    await act(settle);
    expect(core.named("new_document_from_pdf")).toHaveLength(2);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("ignores a scan that answers after its file was cleared, and a second opening while working", async () => {
    const scanning = deferred<unknown>();
    const core = welcomeCore({ scan_pdf_text_content: () => scanning.promise, check_pdf_optimization: () => null });
    await renderNewDocument(core, { path: "/scripts/One.shw" });
    expect(screen.getByText("Analyzing PDF…")).toBeTruthy();
    expect(core.named("check_pdf_optimization")).toHaveLength(0); // a show file is not optimised
    fireEvent.click(screen.getByLabelText("Clear selected file"));
    expect(core.named("cancel_pdf_inspection_command")).toHaveLength(1);
    expect(core.named("clear_pdf_import_job")[0]?.args).toEqual({ importJobId: "pdf-import-0" });
    await act(async () => {
      scanning.resolve({ pageCount: 9, pagesWithText: 9, totalWords: 900, isScanned: false });
      await settle();
    });
    expect(screen.getByText("Drag and drop your PDF script here")).toBeTruthy();
    expect(screen.queryByText(/9 pages/)).toBeNull();
  });
});

function documentTarget(calls: ReplaceScriptInput[], loaded = true): DocumentImportTarget {
  return {
    viewerReady: true,
    currentPdfBytes: async () => new Uint8Array([1, 2, 3]),
    cuePages: () => [1, 9, 10],
    replaceScript: async (input) => {
      calls.push(input);
      return { loaded, report: null };
    },
  };
}

function DocumentDialog({ target }: { target: DocumentImportTarget }) {
  const controller = usePdfImport({ newDocument: false, target });
  return (
    <>
      <button type="button" onClick={() => controller.openFor(null)}>
        open
      </button>
      {controller.state.open && <PdfImportDialog controller={controller} newDocument={false} target={target} />}
    </>
  );
}

describe("the document form", () => {
  it("compares both scans, turns migration off for a scanned script, and replaces the script", async () => {
    insideApp("Document:1-Pdf");
    const core = fakeCore({
      scan_pdf_text_content: (args) =>
        (args as { pdfData?: unknown }).pdfData
          ? { pageCount: 10, pagesWithText: 10, totalWords: 4000, isScanned: false }
          : { pageCount: 8, pagesWithText: 0, totalWords: 0, isScanned: true },
      pick_pdf_import_file: () => ({ jobId: "pdf-import-4", fileName: "New.pdf", filePath: "/s/New.pdf" }),
      check_pdf_optimization: () => null,
      optimize_pdf_for_import: () => null,
      get_pdf_import_bytes: () => new Uint8Array([37, 80, 68, 70]),
      cancel_pdf_inspection_command: () => null,
      clear_pdf_import_job: () => null,
    });
    const calls: ReplaceScriptInput[] = [];
    render(<DocumentDialog target={documentTarget(calls)} />);
    fireEvent.click(screen.getByText("open"));
    await act(settle);
    fireEvent.keyDown(screen.getByRole("button", { name: /Drag and drop/ }), { key: "Enter" });
    await act(settle);
    await act(settle);

    expect(screen.getByRole("heading", { name: "Import PDF" })).toBeTruthy();
    const cells = [...document.querySelectorAll(".pdf-import-compare td")].map((td) => td.textContent);
    expect(cells).toEqual(["10", "8", (4000).toLocaleString(), "0"]);
    expect(
      screen.getByLabelText("2 cue(s) on the last 2 page(s) will be moved to the last page"),
    ).toBeTruthy();
    const migrate = screen.getByRole("switch") as HTMLInputElement;
    expect(migrate.checked).toBe(false);
    expect(migrate.disabled).toBe(true);

    fireEvent.click(screen.getByText("Confirm Import"));
    await act(settle);
    await act(settle);
    expect(calls).toHaveLength(1);
    expect(calls[0]).toMatchObject({ jobId: "pdf-import-4", migrate: false });
    expect([...calls[0]!.pdf]).toEqual([37, 80, 68, 70]);
    expect(screen.getByRole("heading", { name: "Import Complete" })).toBeTruthy();
    expect(screen.getByText("The PDF was imported successfully.")).toBeTruthy();
    expect(screen.getByText(/^Time taken: \d\d:\d\d\.\d\d$/)).toBeTruthy();
    expect(core.named("optimize_pdf_for_import")).toHaveLength(1);
  });
});

// Replacing the open show's script with a revised PDF: the core carries the
// cues over to the new text ("migrate_cue_positions_from_pdfs"), the page
// takes the new PDF, the show the positions the core found, cues beyond a
// shortened script move onto its last page, and once the viewer shows the new
// PDF, marks left above or beside a page are brought back onto it. A cancel before the viewer opens leaves the
// show as it was.
import { appInvoke } from "../../bridge/app_invoke";
import { inputCuesOf, migratedPositionsOf } from "../../common/cue_migration";
import type { MigrationReport } from "../../common/pdf_migration";
import type { ReplaceScriptInput, ReplaceScriptResult } from "../../pdf_import/use_pdf_import";
import type { MigratedCuePosition } from "../../replica/actions/cues";
import { pageDestination } from "../../replica/destinations";
import type { Cue, PagePoint } from "../../replica/types";

export interface PageSize {
  width: number;
  height: number;
}

// How far below its page's top a cue that lay above the page is put, in points.
export const CUE_TOP_MARGIN = 25;

// What replacing needs of the document page.
export interface ScriptHost {
  cues(): readonly Cue[];
  // The script the viewer shows, whole (from the core when it keeps it); none without a document.
  viewerBytes(): Promise<Uint8Array | undefined>;
  viewerPageCount(): number;
  // The size of every page of a PDF, in points, as the page's PDF library reads it.
  pageSizes(pdf: Uint8Array): Promise<PageSize[]>;
  // Opens the PDF in the viewer; answers whether its pages are shown.
  openScript(pdf: Uint8Array): Promise<boolean>;
  zoomOut(): void;
  migrate(args: Record<string, unknown>, onError: (text: string) => void): Promise<string | null>;
  show: {
    migrateCuePositions(migrated: readonly MigratedCuePosition[]): void;
    moveCuesAfterPage(lastPage: number): void;
    updateCuePosition(id: string, y: number, maxY: number): void;
    updateCueArrowPosition(id: string, pagePosition: PagePoint | null): void;
    updateCueHighlightPosition(id: string, position: PagePoint | null): void;
  };
  clearAllCueSelections(): void;
  recomputeCueWarnings(): void;
}

export const migrationFailedWarning = (error: string) =>
  `Cue position migration failed: ${error}. Cue positions were left unchanged.`;

// The core's migration as the page calls it: failures are the dialog's to report.
export function migrateThroughCore(args: Record<string, unknown>, onError: (text: string) => void): Promise<string | null> {
  return appInvoke<string>("migrate_cue_positions_from_pdfs", args, { onError, suppressFailureMessage: true });
}

export async function replaceScript(host: ScriptHost, input: ReplaceScriptInput): Promise<ReplaceScriptResult> {
  const oldPdf = await host.viewerBytes();
  if (!oldPdf) return { loaded: false, report: null };
  if (host.cues().length === 0) {
    if (input.isCancelled()) return { loaded: false, report: null };
    return { loaded: await host.openScript(input.pdf), report: null };
  }

  const report = input.migrate ? await migrateCues(host, oldPdf, input) : null;
  const sizes = input.isCancelled() ? [] : await host.pageSizes(input.pdf);
  // Nothing changes in the show before this point.
  if (input.isCancelled()) return { loaded: false, report: null };
  const newCount = sizes.length;
  const oldCount = host.viewerPageCount();

  // The page names the new script before the show takes the new positions:
  // positions beyond the old script's pages are then not folded back into
  // them while the viewer still shows it.
  const opening = host.openScript(input.pdf);
  if (report) host.show.migrateCuePositions(migratedPositionsOf(report));
  if (newCount < oldCount && host.cues().some((cue) => marksBeyond(cue, newCount))) {
    host.clearAllCueSelections();
    host.show.moveCuesAfterPage(newCount);
    host.recomputeCueWarnings();
  }
  if (await opening) {
    keepMarksOnTheirPages(host, sizes);
    host.zoomOut();
  }
  return { loaded: true, report };
}

async function migrateCues(host: ScriptHost, oldPdf: Uint8Array, input: ReplaceScriptInput): Promise<MigrationReport | null> {
  let error: string | null = null;
  const answer = await host.migrate(
    {
      oldPdfData: oldPdf,
      newPdfData: null,
      newPdfJobId: input.jobId,
      cuesJson: JSON.stringify(inputCuesOf(host.cues())),
      jobId: input.migrationId,
    },
    (text) => (error = text),
  );
  if (input.isCancelled()) return null;
  const report = answer === null ? null : readReport(answer);
  if (report === null) {
    if (error !== null) input.warn(migrationFailedWarning(error));
    else if (answer !== null) input.warn(migrationFailedWarning("the core's report could not be read"));
    return null;
  }
  return report;
}

function readReport(text: string): MigrationReport | null {
  try {
    const report = JSON.parse(text) as MigrationReport;
    return Array.isArray(report?.cues) ? report : null;
  } catch {
    return null;
  }
}

function marksBeyond(cue: Cue, lastPage: number): boolean {
  const destination = pageDestination(cue.cueDestination);
  const points = [cue.cuePosition, destination?.pagePosition, destination?.highlightPosition];
  return points.some((point) => point && point.page > lastPage);
}

const outside = (point: PagePoint, size: PageSize) => point.x > size.width || point.y > size.height;

// Pages count from 1; marks on a page the PDF does not have are left alone.
function keepMarksOnTheirPages(host: ScriptHost, sizes: readonly PageSize[]): void {
  for (const cue of host.cues()) {
    const page = sizes[cue.cuePosition.page - 1];
    if (page && cue.cuePosition.y > page.height) host.show.updateCuePosition(cue.id, page.height - CUE_TOP_MARGIN, page.height);
    const destination = pageDestination(cue.cueDestination);
    const arrowPage = destination && sizes[destination.pagePosition.page - 1];
    if (!destination || !arrowPage) continue;
    if (outside(destination.pagePosition, arrowPage)) host.show.updateCueArrowPosition(cue.id, null);
    else if (destination.highlightPosition && outside(destination.highlightPosition, arrowPage)) {
      host.show.updateCueHighlightPosition(cue.id, null);
    }
  }
}

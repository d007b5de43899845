// "PDF Export Options": the user's PDF export options, a preview of the
// exported pages, and the export, which composes the annotated script on the
// page and hands the bytes to the core to save where the user chooses.
import { useEffect, useRef, useState, type KeyboardEvent } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { BytePieces } from "../../bridge/byte_values";
import { ProgressBar } from "../../chrome";
import { appLogger } from "../../bridge/log/app_logger";
import { categoriesWithVisibility, selectPdfExportSettings } from "../../replica/selectors";
import { DialogButton } from "../dialogs/ModalFrame";
import { useReplica, useShow, useShowActions } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { selectCueDestinationScale, selectCueScale } from "../script_view/cue_selectors";
import { getPDFDataPromise } from "../viewer/viewer_adapter";
import { clearPendingFullscreenModal, forceCloseFullscreenModal, setFullscreenModalBusy } from "../window_state/window_state";
import type { ModalProps } from "../slots";
import { ChoiceGroup, DialogFrame, WarningIcon } from "./dialog_parts";
import type { PDFDocument } from "pdf-lib";

import { composeAnnotatedParts, EXPORT_MARKS, loadSourcePdf, type ComposeInput } from "./pdf_export/compose_pdf";
import { loadExportFont } from "./pdf_export/export_font";
import { makesTitlePage, type PrintCueOption } from "./pdf_export/page_plan";
import { PdfExportPreview } from "./PdfExportPreview";
import "./exports.css";

export const PRINT_CUE_CHOICES: ReadonlyArray<readonly [PrintCueOption, string]> = [
  ["none", "No Cues"],
  ["pageLabelsOnly", "Page Labels Only"],
  ["seperatePageEven", "Include Cues (Separate Page, Even)"],
  ["seperatePageOdd", "Include Cues (Separate Page, Odd)"],
  ["landscapePages", "Include Cues (Landscape Pages)"],
];

// A task of its own for the page (not a frame, which a busy or hidden window
// may hold back), taken at most every 50 ms of composing.
function yieldToPage(): Promise<void> {
  return new Promise((resolve) => {
    const channel = new MessageChannel();
    channel.port1.onmessage = () => resolve();
    channel.port2.postMessage(null);
  });
}
const YIELD_EVERY_MS = 50;

export function PdfExportDialog({ close }: ModalProps) {
  const replica = useReplica();
  const show = useShowActions();
  const services = usePageServices();
  const settings = useShow(selectPdfExportSettings);
  const pending = useWindowState((state) => state.pendingFullscreenModal);
  const [source, setSource] = useState<Uint8Array | null>(null);
  const [parsed, setParsed] = useState<PDFDocument | null>(null);
  const [font, setFont] = useState<Uint8Array | null>(null);
  const [exporting, setExporting] = useState(false);
  const [progress, setProgress] = useState<{ done: number; total: number } | null>(null);
  const keepGoing = useRef(true);
  const title = makesTitlePage(settings);

  useEffect(() => {
    let live = true;
    void Promise.all([getPDFDataPromise(services.view.current), loadExportFont()])
      .then(async ([bytes, fontBytes]) => {
        const read = bytes ? await loadSourcePdf(bytes) : null;
        if (!live) return;
        setSource(bytes ?? null);
        setParsed(read);
        setFont(fontBytes);
      })
      .catch((error: unknown) => appLogger.error("Could not load the script for the PDF export", error));
    return () => {
      live = false;
    };
  }, [services.view]);

  const composeInput = (): Omit<ComposeInput, "source" | "font"> => {
    const state = replica.readShow();
    const user = replica.activeUserKey();
    return {
      show: {
        cues: state.cues,
        categories: categoriesWithVisibility(state, user),
        cueScale: selectCueScale(state),
        destinationScale: selectCueDestinationScale(state),
      },
      settings,
      title: services.documentName.get(),
    };
  };

  // The dialog closes when the export ends or stops; a dialog asked for meanwhile opens.
  const finish = () => {
    setExporting(false);
    setProgress(null);
    services.window.update(forceCloseFullscreenModal);
  };

  const runExport = async () => {
    if (exporting || !source || !parsed || !font) return;
    keepGoing.current = true;
    setExporting(true);
    services.window.update((state) => setFullscreenModalBusy(state, true));
    let parts: Uint8Array[] | null = null;
    let lastYield = performance.now();
    performance.mark(EXPORT_MARKS.start);
    try {
      parts = await composeAnnotatedParts({
        ...composeInput(),
        source,
        parsed,
        font,
        step: async (done, total) => {
          setProgress({ done, total });
          // Yields to the page so the progress shows and Cancel can be pressed.
          if (performance.now() - lastYield >= YIELD_EVERY_MS) {
            await yieldToPage();
            lastYield = performance.now();
          }
          return keepGoing.current;
        },
      });
    } catch (error) {
      appLogger.error("The PDF export failed", error);
      services.messages.error(`Error: ${error instanceof Error ? error.message : String(error)}`);
    }
    performance.mark(EXPORT_MARKS.written);
    finish();
    // The file goes out in its parts: the page images among them are the script's own bytes.
    if (parts) await appInvoke("save_pdf_file", { data: new BytePieces(parts) });
  };

  const stop = () => {
    keepGoing.current = false;
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || exporting) return;
    const target = event.target as HTMLElement;
    if (target instanceof HTMLButtonElement || target instanceof HTMLTextAreaElement || target.isContentEditable) return;
    if (target instanceof HTMLInputElement && target.type === "text") return;
    event.preventDefault();
    void runExport();
  };

  const disabled = exporting;
  // Within the modal slot, which keeps a margin around its dialogs.
  const height = "min(1300px, 88vh)";
  return (
    <DialogFrame
      title="PDF Export Options"
      width="wide"
      style={{ height }}
      onKeyDown={onKeyDown}
      footer={
        <>
          {progress && (
            <div className="export-progress">
              <span>{`Rendering Page ${progress.done} of ${progress.total}`}</span>
              <ProgressBar value={(progress.done / progress.total) * 100} />
            </div>
          )}
          <DialogButton onClick={exporting ? stop : close}>Cancel</DialogButton>
          <DialogButton primary disabled={exporting || !parsed || !font} onClick={() => void runExport()}>
            Export
          </DialogButton>
        </>
      }
    >
      <div className="export-options">
        <label className="export-field">
          <span>Include Cues</span>
          <select
            value={settings.printWithCues}
            disabled={disabled}
            onChange={(event) => show.setPrintWithCues(event.target.value as PrintCueOption)}
          >
            {PRINT_CUE_CHOICES.map(([value, text]) => (
              <option key={value} value={value}>
                {text}
              </option>
            ))}
          </select>
        </label>
        {settings.printWithCues !== "none" && (
          <div className="export-field">
            <span>Choose Cue Visibility</span>
            <ChoiceGroup
              label="Choose Cue Visibility"
              value={settings.includeOnlyVisibleCues ? "visible" : "all"}
              choices={[
                ["visible", "Follow Visibility Settings"],
                ["all", "All Cues Visible"],
              ]}
              disabled={disabled}
              onChoose={(value) => show.setPdfExportIncludeOnlyVisibleCues(value === "visible")}
            />
          </div>
        )}
        {settings.printWithCues === "seperatePageEven" && (
          <div className="export-field">
            <span>Title Page</span>
            <ChoiceGroup
              label="Title Page"
              value={settings.generateTitlePage ? "generate" : "skip"}
              choices={[
                ["generate", "Generate Title Page"],
                ["skip", "Skip adding Title Page"],
              ]}
              disabled={disabled}
              onChoose={(value) => show.setPdfExportGenerateTitlePage(value === "generate")}
            />
            <span
              className="export-title-warning"
              data-active={!settings.generateTitlePage || undefined}
              title="Any cues on the first page of the PDF will NOT be rendered"
            >
              <WarningIcon />
            </span>
          </div>
        )}
      </div>
      <PdfExportPreview source={source} parsed={parsed} font={font} input={composeInput} settings={settings} titlePage={title} />
      {exporting && pending !== null && (
        <div className="export-question" role="alertdialog" aria-label="Cancel PDF Export?">
          <div className="export-question-box">
            <h3>Cancel PDF Export?</h3>
            <p>The export preview needs to stay open while the PDF is being generated. Do you want to cancel the export?</p>
            <div className="export-question-buttons">
              <DialogButton onClick={() => services.window.update(clearPendingFullscreenModal)}>Keep Exporting</DialogButton>
              <button
                type="button"
                className="modal-button modal-button-primary"
                autoFocus
                onKeyDown={(event) => event.key === "Enter" && stop()}
                onClick={stop}
              >
                Cancel Export
              </button>
            </div>
          </div>
        </div>
      )}
    </DialogFrame>
  );
}

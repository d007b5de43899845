// The script window of an open show: the document page, once the page's
// replica holds the core's documents. Other views fill the page's slots.
import { lazy } from "react";

import { SeamlessTitleBar, useWindowTitle } from "../../chrome";
import { DocumentPage } from "../../document_page/DocumentPage";
import { CsvExportDialog } from "../../document_page/exports/CsvExportDialog";
import { DocumentShell } from "../../document_page/shell/DocumentShell";
import { documentPdfOpened } from "../../document_page/shell/use_document_pdf";
import { CueExtensionEditors, CuePopover } from "../../document_page/cue_extensions/CueExtensionEditors";
import { FileSummaryDialog } from "../../document_page/dialogs/FileSummaryDialog";
import { MergeDialog } from "../../document_page/dialogs/merge/MergeDialog";
import { ChooseCueCategoryDialog, QlabPasteDialog } from "../../document_page/dialogs/PasteCategoryDialogs";
import { RenumberDialog } from "../../document_page/dialogs/RenumberDialog";
import { DocumentPdfImport } from "../../document_page/pdf_import/DocumentPdfImport";
import { ResetShowButton } from "../../document_page/performance_mode/ResetShowButton";
import { usePerformanceMode } from "../../document_page/performance_mode/use_performance_mode";
import { SettingsDialog } from "../../document_page/settings/SettingsDialog";
import type { DocumentPageSlots } from "../../document_page/slots";
import { TableView } from "../../document_page/table_view/TableView";
import { WarningsButton } from "../../document_page/warnings/WarningsButton";
import { AddWidgetMenu } from "../../document_page/widgets/AddWidgetMenu";
import { PerformanceWidgetLayer } from "../../document_page/widgets/PerformanceWidgetLayer";

// The PDF export brings its own PDF writer and fonts, about half of the
// page's code: it loads when first opened, not with the page.
const PdfExportDialog = lazy(() =>
  import("../../document_page/exports/PdfExportDialog").then((module) => ({ default: module.PdfExportDialog })),
);

// The script opens before the replica is built: opening needs a few turns
// of the page's main thread between the PDF worker's steps, which the
// replica's build would hold up, while page 1's drawing, prepared by the
// worker once the script is open, then runs beside that build.
const scriptOpenedFirst = () => documentPdfOpened(500);

const scriptPageSlots: DocumentPageSlots = {
  tableView: TableView,
  appBarWarnings: WarningsButton,
  extensionEditors: CueExtensionEditors,
  cuePopover: CuePopover,
  widgetLayer: PerformanceWidgetLayer,
  appBarPerformance: ResetShowButton,
  appBarAddWidget: AddWidgetMenu,
  usePerformanceMode,
  modals: {
    settings: SettingsDialog,
    merge: MergeDialog,
    renumberCues: RenumberDialog,
    renumberCuesInCategory: RenumberDialog,
    aboutShowFile: FileSummaryDialog,
    pasteCues: ChooseCueCategoryDialog,
    importQlab: QlabPasteDialog,
    pdfImport: DocumentPdfImport,
    exportTable: CsvExportDialog,
    printSettings: PdfExportDialog,
  },
};

export function ScriptPage() {
  const title = useWindowTitle("Orvelle");
  return (
    <>
      <SeamlessTitleBar title={title} height={28} backgroundColor="var(--additional-layers-layer1)" />
      <DocumentPage windowType="Pdf" startAfter={scriptOpenedFirst}>
        {(initialized) => <DocumentShell initialized={initialized} slots={scriptPageSlots} />}
      </DocumentPage>
    </>
  );
}

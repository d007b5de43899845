// "Export Table of Cues": the user's CSV export settings and the export,
// written by the shared library and saved by the core where the user chose.
import { useState, type KeyboardEvent } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { cuesToCsvString } from "../../common/csv_export";
import { CSV_COLUMNS } from "../../replica/export_settings";
import { selectCsvExportSettings } from "../../replica/selectors";
import type { CsvColumn } from "../../replica/types";
import { DialogButton } from "../dialogs/ModalFrame";
import { useReplica, useShow, useShowActions } from "../hooks";
import { usePageServices } from "../page_services";
import type { ModalProps } from "../slots";
import { acceptsCueListInput } from "./eos_cue_numbers";
import { CSV_COLUMN_HEADERS, eosProblem, visibleCategoryIds, writerOptions } from "./csv_export_model";
import { markExportTarget } from "./export_targets";
import { chooseSavePath, csvFileName } from "./save_paths";
import { ChoiceGroup, DialogFrame, WarningLine } from "./dialog_parts";
import "./exports.css";

export function CsvExportDialog({ close }: ModalProps) {
  const replica = useReplica();
  const show = useShowActions();
  const { documentName, messages } = usePageServices();
  const settings = useShow(selectCsvExportSettings);
  const problem = useShow((state, user) => (settings.format === "etcEos" ? eosProblem(state, user, settings) : null));
  const [exporting, setExporting] = useState(false);
  const columns = settings.standardTable.selectedColumns;
  const canExport = !exporting && (settings.format === "etcEos" ? problem === null : columns.length > 0);

  // From the replica as it is now: quick clicks must not undo each other
  // through a render that has not caught up yet.
  const toggleColumn = (column: CsvColumn) => {
    const now = selectCsvExportSettings(replica.readShow(), replica.activeUserKey()).standardTable.selectedColumns;
    show.setCsvExportSelectedColumns(now.includes(column) ? now.filter((c) => c !== column) : [...now, column]);
  };

  const exportCsv = async () => {
    if (!canExport) return;
    setExporting(true);
    try {
      const path = await chooseSavePath(csvFileName(documentName.get()));
      if (path === null) return;
      const state = replica.readShow();
      const user = replica.activeUserKey();
      let csv: string;
      try {
        csv = cuesToCsvString(state.cues, state.cueCategories, visibleCategoryIds(state, user), writerOptions(settings));
      } catch (error) {
        messages.error(`Error: ${String(error)}`);
        return;
      }
      markExportTarget(path);
      await appInvoke("save_string", { string: csv, filePath: path });
    } finally {
      setExporting(false);
    }
  };

  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Enter" || event.defaultPrevented) return;
    const target = event.target as HTMLElement;
    if (target instanceof HTMLInputElement && target.type === "checkbox") {
      event.preventDefault();
      target.click();
      return;
    }
    if (target instanceof HTMLButtonElement) return;
    event.preventDefault();
    void exportCsv();
  };

  return (
    <DialogFrame
      title="Export Table of Cues"
      width="small"
      onKeyDown={onKeyDown}
      footer={
        <>
          <DialogButton onClick={close}>Cancel</DialogButton>
          <DialogButton primary disabled={!canExport} onClick={() => void exportCsv()}>
            Export as CSV
          </DialogButton>
        </>
      }
    >
      <div className="export-caption">Format</div>
      <ChoiceGroup
        label="Cue visibility"
        value={settings[settings.format].visibilityOption}
        choices={[
          ["onlyVisibleCues", "Follow Visibility Settings"],
          ["allCues", "All Cues Visible"],
        ]}
        onChoose={(option) => show.setCsvExportVisibilityOption(option)}
      />
      <ChoiceGroup
        label="Format"
        value={settings.format}
        choices={[
          ["standardTable", "Standard Table / Excel"],
          ["etcEos", "ETC Eos"],
        ]}
        onChoose={(format) => show.setCsvExportFormat(format)}
      />
      <div className="export-panel">
        {settings.format === "etcEos" ? (
          <>
            <p className="export-text">
              Exports cue numbers and notes in the ETC Eos CSV format. All cues will be assigned to the cue list number below.
            </p>
            <label className="export-field">
              <span>Cue List</span>
              <input
                type="number"
                min={1}
                max={9999}
                step={1}
                value={settings.etcEos.cueListNumber}
                onChange={(event) => {
                  if (acceptsCueListInput(event.target.value)) show.setCsvExportCueListNumber(event.target.value);
                }}
              />
            </label>
            {problem !== null && <WarningLine text={problem} />}
          </>
        ) : (
          <>
            <p className="export-text">Select columns to include in the table</p>
            {CSV_COLUMNS.map((column) => (
              <label key={column} className="export-check">
                <input type="checkbox" checked={columns.includes(column)} onChange={() => toggleColumn(column)} />
                <span>{CSV_COLUMN_HEADERS[column]}</span>
              </label>
            ))}
          </>
        )}
      </div>
    </DialogFrame>
  );
}

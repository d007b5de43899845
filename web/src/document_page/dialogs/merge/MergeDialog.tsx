// "Merge Show File": another show's categories with their cues, timers,
// network destinations, warning ignores and display scales, merged into the
// open show in one change. The core reads the other file (of any schema);
// the shared library merges.
import { useState, type DragEvent } from "react";

import { appInvoke } from "../../../bridge/app_invoke";
import { appEmitTo } from "../../../bridge/app_events";
import { currentWindowLabel } from "../../../bridge/shell_info";
import { clampCuePosition, markerHeight, pageGap } from "../../../replica/geometry";
import { isFiniteNumber } from "../../../replica/json";
import { sharedLibrary, type ShowRecord } from "../../../replica/shared_library";
import type { Cue } from "../../../replica/types";
import { showFileJson } from "../../../replica/view_support";
import { appLogger } from "../../../bridge/log/app_logger";
import { useEditDeps } from "../../edit_mode/use_edit_deps";
import { useShow } from "../../hooks";
import type { ModalProps } from "../../slots";
import { DialogButton, ModalFrame } from "../ModalFrame";
import {
  CATEGORY_OPTIONS,
  canMerge,
  categoryExists,
  destinationColor,
  destinationExists,
  droppedShowPath,
  initialMergeState,
  mergeShows,
  MISC_OPTIONS,
  NEW_CATEGORY_OPTIONS,
  NEW_MISC_OPTIONS,
  timerExists,
  UNKNOWN_COLOR,
  type IncomingShow,
  type MergeOptionEntry,
  type MergeState,
} from "./merge_choices";

import "./merge.css";

// What the merge-file commands answer (null when the user picked nothing).
interface MergeShwFileData {
  showFile: IncomingShow;
}

function failureMessage(error: unknown): string {
  if (typeof error === "string") return error;
  if (error instanceof Error) return error.message;
  return "An unexpected error occurred";
}

export function MergeDialog({ close }: ModalProps) {
  const [state, setState] = useState<MergeState | undefined>(undefined);
  const [dragging, setDragging] = useState(false);
  const deps = useEditDeps();
  const currentCategories = useShow((show) => show.cueCategories);
  const currentTimers = useShow((show) => show.settings.timers ?? []);
  const currentDestinations = useShow((show) => show.settings.networkDestinations ?? []);

  const load = (loaded: MergeShwFileData | null) => {
    if (loaded?.showFile) setState(initialMergeState(loaded.showFile));
  };
  const choose = () => void appInvoke<MergeShwFileData | null>("prepare_merge_shw_file").then(load);
  const onDrop = (event: DragEvent) => {
    event.preventDefault();
    setDragging(false);
    const path = droppedShowPath(event.dataTransfer.getData("text/uri-list"));
    if (path) void appInvoke<MergeShwFileData | null>("parse_shw_file_from_path", { path }).then(load);
  };

  const merge = () => {
    if (!state) return;
    try {
      const merged = mergeShows(sharedLibrary(), showFileJson(deps.replica), state);
      deps.show.applyMerge(fittedIntoPages(merged));
      deps.services.warnings.schedule();
      close();
    } catch (error) {
      appLogger.error("Merge failed:", error);
      void appEmitTo(currentWindowLabel(), "FailureMessage", `Error: ${failureMessage(error)}`);
    }
  };

  // With the script open, each merged cue is kept inside its page.
  const fittedIntoPages = (merged: ShowRecord): ShowRecord => {
    if (!deps.services.view.current) return merged;
    const metrics = deps.metrics();
    const cueScale = isFiniteNumber(merged.settings.cueScale) ? merged.settings.cueScale : 1;
    const fit = (cue: Cue) => ({
      ...cue,
      cuePosition: clampCuePosition(cue.cuePosition, metrics, markerHeight(cueScale), pageGap(deps.zoom())),
    });
    return { ...merged, cues: (merged.cues as Cue[]).map(fit) };
  };

  const update = (change: (state: MergeState) => MergeState) => setState((previous) => previous && change(previous));

  const footer = (
    <>
      <DialogButton onClick={close}>Cancel</DialogButton>
      <DialogButton primary onClick={merge} disabled={!canMerge(state)}>
        Merge
      </DialogButton>
    </>
  );

  return (
    <ModalFrame title="Merge Show File" width="medium" footer={footer}>
      {!state ? (
        <>
          <button
            type="button"
            className="merge-drop-area"
            data-dragging={dragging || undefined}
            onClick={choose}
            onDragOver={(event) => {
              event.preventDefault();
              setDragging(true);
            }}
            onDragLeave={() => setDragging(false)}
            onDrop={onDrop}
          >
            {dragging ? "Drop file to merge" : "Drop a show file here or click to choose a file"}
          </button>
          <p className="merge-caption">
            Choose a show file to import its cue categories, cues, timers, network destinations, and settings into your
            current project.
          </p>
        </>
      ) : (
        <>
          <MergeSection
            title="Merge Cue Categories:"
            items={state.incoming.cueCategories.map((category) => ({
              id: category.id,
              label: category.fullName,
              color: category.color || UNKNOWN_COLOR,
              exists: categoryExists(currentCategories, category),
            }))}
            selected={state.categoryIds}
            options={state.categoryOptions}
            existingEntries={CATEGORY_OPTIONS}
            newEntries={NEW_CATEGORY_OPTIONS}
            onSelect={(categoryIds) => update((s) => ({ ...s, categoryIds }))}
            onOption={(id, option) => update((s) => ({ ...s, categoryOptions: { ...s.categoryOptions, [id]: option } }))}
          />
          <MergeSection
            title="Merge Timers"
            items={state.incoming.settings.timers.map((timer) => ({
              id: timer.id,
              label: timer.name,
              color: timer.color || UNKNOWN_COLOR,
              exists: timerExists(currentTimers, timer),
            }))}
            selected={state.timerIds}
            options={state.timerOptions}
            existingEntries={MISC_OPTIONS}
            newEntries={NEW_MISC_OPTIONS}
            onSelect={(timerIds) => update((s) => ({ ...s, timerIds }))}
            onOption={(id, option) => update((s) => ({ ...s, timerOptions: { ...s.timerOptions, [id]: option } }))}
          />
          <MergeSection
            title="Merge Network Destinations"
            items={state.incoming.settings.networkDestinations.map((destination) => ({
              id: destination.id,
              label: destination.name,
              color: destinationColor(destination.name),
              exists: destinationExists(currentDestinations, destination),
            }))}
            selected={state.destinationIds}
            options={state.destinationOptions}
            existingEntries={MISC_OPTIONS}
            newEntries={NEW_MISC_OPTIONS}
            onSelect={(destinationIds) => update((s) => ({ ...s, destinationIds }))}
            onOption={(id, option) =>
              update((s) => ({ ...s, destinationOptions: { ...s.destinationOptions, [id]: option } }))
            }
          />
          <section className="merge-section">
            <h3>Merge Other Settings</h3>
            <SettingSwitch
              label="Warning ignores"
              caption="Overwrite this show's disabled warning types with the incoming file's. Per-cue ignores travel with their cues automatically."
              checked={state.warningIgnores}
              onChange={(warningIgnores) => update((s) => ({ ...s, warningIgnores }))}
            />
            <SettingSwitch
              label="Display settings"
              caption="Overwrite cue size and page label size with the incoming file's."
              checked={state.displaySettings}
              onChange={(displaySettings) => update((s) => ({ ...s, displaySettings }))}
            />
            <div className="merge-note">
              <button
                type="button"
                className="merge-help"
                title="Merging shows documentation"
                aria-label="Merging shows documentation"
                onClick={() => void appInvoke("open_documentation_window_command", { documentationType: "MergingShows" })}
              >
                ?
              </button>
              <span>To merge the PDF script from another show, use the Import PDF feature.</span>
            </div>
          </section>
        </>
      )}
    </ModalFrame>
  );
}

interface SectionItem {
  id: string;
  label: string;
  color: string;
  exists: boolean;
}

function MergeSection<O extends string>({
  title,
  items,
  selected,
  options,
  existingEntries,
  newEntries,
  onSelect,
  onOption,
}: {
  title: string;
  items: SectionItem[];
  selected: string[];
  options: Record<string, O>;
  existingEntries: MergeOptionEntry<O>[];
  newEntries: MergeOptionEntry<O>[];
  onSelect(ids: string[]): void;
  onOption(id: string, option: O): void;
}) {
  const toggle = (id: string) =>
    onSelect(selected.includes(id) ? selected.filter((other) => other !== id) : items.flatMap((item) => (item.id === id || selected.includes(item.id) ? [item.id] : [])));
  return (
    <section className="merge-section" aria-label={title}>
      <div className="merge-section-head">
        <h3>{title}</h3>
        <button type="button" className="modal-button modal-button-small" onClick={() => onSelect(items.map((item) => item.id))}>
          All
        </button>
        <button type="button" className="modal-button modal-button-small" onClick={() => onSelect([])}>
          None
        </button>
      </div>
      {items.map((item) => {
        const isSelected = selected.includes(item.id);
        const entries = item.exists ? existingEntries : newEntries;
        const value = item.exists ? options[item.id] : newEntries[0]?.value;
        const status = !isSelected ? "idle" : item.exists ? "conflict" : "new";
        return (
          <div className="merge-row" key={item.id} data-status={status}>
            <label className="merge-row-label">
              <input type="checkbox" checked={isSelected} onChange={() => toggle(item.id)} />
              <span className="modal-swatch" style={{ background: item.color }} />
              <span>{item.label}</span>
            </label>
            <span
              className="merge-status"
              data-status={status}
              title={item.exists ? "An item with the same name already exists." : "Select to add this item to your show"}
            >
              {item.exists ? "!" : "+"}
            </span>
            <select
              className="merge-option"
              aria-label={`${item.label} option`}
              disabled={!item.exists || !isSelected}
              value={value}
              onChange={(event) => onOption(item.id, event.target.value as O)}
            >
              {entries.map((entry) => (
                <option key={entry.value} value={entry.value} title={entry.tooltip}>
                  {entry.label}
                </option>
              ))}
            </select>
          </div>
        );
      })}
    </section>
  );
}

function SettingSwitch({
  label,
  caption,
  checked,
  onChange,
}: {
  label: string;
  caption: string;
  checked: boolean;
  onChange(checked: boolean): void;
}) {
  return (
    <label className="merge-setting">
      <input type="checkbox" checked={checked} onChange={(event) => onChange(event.target.checked)} />
      <span>
        <strong>{label}</strong>
        <small>{caption}</small>
      </span>
    </label>
  );
}

// The app bar (48 px) above the main view: the view switch, the visible
// categories, Go to Cue and Find in the centre, the edit controls, and the
// mode switch with the performance options. Its layout changes at window
// widths of 600, 799 and 1000 px; up to 600 px in edit mode it is a strip
// swiped between its view half and its edit half.
import { useEffect, useRef, useState } from "react";

import { appInvoke } from "../../../bridge/app_invoke";
import { selectCurrentWindow } from "../../../replica/selectors";
import { useShow, useShowActions, useSelection, useUndoTargets, useViewMode } from "../../hooks";
import { useWindowRule, useWindowState } from "../../page_services";
import { GoToIcon, PageIcon, RedoIcon, ResetIcon, SearchIcon, SettingsIcon, TableIcon, TrashIcon, UndoIcon, PlusIcon } from "../../script_view/icons";
import { setAddCueColumnOpen } from "../../window_state/window_state";
import type { DocumentPageSlots, PageActions } from "../../slots";
import { AppBarClock } from "./AppBarClock";
import { CollaborationButton } from "./CollaborationButton";
import { FlaggedCuesButton } from "./FlaggedCuesButton";
import { ModeSwitch } from "./ModeSwitch";
import { SwipeStrip } from "./SwipeStrip";
import { VisibleCuesSelector } from "./VisibleCuesSelector";

export type BarWidth = "narrow" | "medium" | "wide" | "extraWide";

export function barWidthOf(width: number): BarWidth {
  if (width <= 600) return "narrow";
  if (width <= 799) return "medium";
  if (width <= 1000) return "wide";
  return "extraWide";
}

function useBarWidth(): [React.RefObject<HTMLElement>, BarWidth] {
  const ref = useRef<HTMLElement>(null);
  const [width, setWidth] = useState<BarWidth>("extraWide");
  useEffect(() => {
    const element = ref.current;
    if (!element) return undefined;
    const observer = new ResizeObserver(() => setWidth(barWidthOf(element.clientWidth)));
    observer.observe(element);
    setWidth(barWidthOf(element.clientWidth));
    return () => observer.disconnect();
  }, []);
  return [ref, width];
}

export interface AppBarProps {
  actions: PageActions;
  slots: DocumentPageSlots;
  deleteSelectedCues: () => void;
}

function EditControls({ actions, deleteSelectedCues, width, slots }: AppBarProps & { width: BarWidth }) {
  const { undo, redo } = useUndoTargets();
  const { selected } = useSelection();
  const rule = useWindowRule();
  const columnOpen = useWindowState((state) => state.addCueColumnOpen);
  const Warnings = slots.appBarWarnings;
  return (
    <div className="bar-group">
      <button type="button" className="bar-button" title="Undo" aria-label="Undo" disabled={undo === undefined} onClick={() => void actions.undo()}>
        <UndoIcon size={18} />
      </button>
      <button type="button" className="bar-button" title="Redo" aria-label="Redo" disabled={redo === undefined} onClick={() => void actions.redo()}>
        <RedoIcon size={18} />
      </button>
      <button
        type="button"
        className="bar-button bar-button-text"
        title="Delete Cue"
        aria-label={selected.length > 0 ? `Delete Cue (${selected.length})` : "Delete Cue"}
        disabled={selected.length === 0}
        onClick={deleteSelectedCues}
      >
        <TrashIcon size={18} />
        <span>Delete Cue{selected.length > 0 ? ` (${selected.length})` : ""}</span>
      </button>
      <FlaggedCuesButton actions={actions} />
      {Warnings ? <Warnings actions={actions} /> : null}
      {width === "medium" ? (
        <>
          <button type="button" className="bar-button" title="Show File Settings" aria-label="Show File Settings" onClick={() => actions.openModal("settings")}>
            <SettingsIcon size={18} />
          </button>
          <button
            type="button"
            className="bar-button bar-button-text"
            title="Add Cues"
            aria-label="Add Cues"
            aria-pressed={columnOpen}
            onClick={() => rule(setAddCueColumnOpen, !columnOpen)}
          >
            <PlusIcon size={18} />
            <span>Add Cues</span>
          </button>
        </>
      ) : null}
    </div>
  );
}

export function AppBar(props: AppBarProps) {
  const { actions, slots } = props;
  const [ref, width] = useBarWidth();
  const mode = useViewMode();
  const currentWindow = useShow(selectCurrentWindow);
  const goToOpen = useWindowState((state) => state.goToCuePopover);
  const findOpen = useWindowState((state) => state.searchPopover);
  const showActions = useShowActions();
  const editing = mode === "editMode";
  const Performance = slots.appBarPerformance;
  const AddWidget = slots.appBarAddWidget;
  const start = (
    <div className="bar-section bar-start">
      {!editing ? <AppBarClock /> : null}
      {slots.tableView ? (
        <button
          type="button"
          className="bar-button bar-button-text"
          title={currentWindow === "table" ? "Switch to PDF View" : "Switch to Table View"}
          onClick={() => actions.setCurrentWindow(currentWindow === "table" ? "pdf" : "table")}
        >
          {currentWindow === "table" ? <PageIcon size={18} /> : <TableIcon size={18} />}
          <span>{currentWindow === "table" ? "Switch to PDF View" : "Switch to Table View"}</span>
        </button>
      ) : null}
    </div>
  );
  const centre = (
    <div className="bar-section bar-centre">
      {width === "extraWide" ? <VisibleCuesSelector /> : null}
      <button type="button" className="bar-button" title="Go to Cue" aria-label="Go to Cue" aria-pressed={goToOpen} onClick={() => actions.toggleGoToCue()}>
        <GoToIcon size={18} />
      </button>
      <button type="button" className="bar-button" title="Find" aria-label="Find" aria-pressed={findOpen} onClick={() => (findOpen ? actions.closeBoxes() : actions.openFind())}>
        <SearchIcon size={18} />
      </button>
      {mode === "performanceMode" && Performance ? <Performance /> : null}
    </div>
  );
  const modeControls =
    mode === "customizeViewMode" ? (
      <div className="bar-group">
        {AddWidget ? <AddWidget /> : null}
        <button type="button" className="bar-button bar-button-text" title="Reset Layout" aria-label="Reset Layout" onClick={() => showActions.resetWidgets()}>
          <ResetIcon size={18} />
          <span>Reset Layout</span>
        </button>
        <button type="button" className="bar-button bar-button-text bar-button-primary" onClick={() => actions.setViewMode("performanceMode")}>
          Done
        </button>
      </div>
    ) : (
      <ModeSwitch
        mode={mode}
        showLabels={width === "wide" || width === "extraWide"}
        onMode={(next) => actions.setViewMode(next)}
        onEditLayout={() => actions.setViewMode("customizeViewMode")}
        onOpenWidgets={() => void appInvoke("open_widgets_window_command")}
      />
    );
  const editControls = editing ? <EditControls {...props} width={width} /> : null;
  const collaboration = mode !== "customizeViewMode" ? <CollaborationButton actions={actions} /> : null;

  if (editing && width === "narrow") {
    return (
      <header ref={ref} className="app-bar app-bar-swiped" data-width={width} data-mode={mode}>
        <SwipeStrip
          halves={[
            <>
              {start}
              {centre}
              <div className="bar-section bar-end">
                {collaboration}
                {modeControls}
              </div>
            </>,
            <div className="bar-section bar-end">{editControls}</div>,
          ]}
        />
      </header>
    );
  }
  return (
    <header ref={ref} className="app-bar" data-width={width} data-mode={mode}>
      {start}
      {centre}
      <div className="bar-section bar-end">
        {editControls}
        {collaboration}
        {modeControls}
      </div>
    </header>
  );
}

// One row of the table: a cue with its cells for the current mode. A row is
// redrawn only when what it shows changed (see sameRow).
import { memo, useMemo, type CSSProperties } from "react";

import type { TableColumn } from "../../replica/table/columns";
import type { CategoryWithVisibility } from "../../replica/selectors";
import type { Cue } from "../../replica/types";
import { AddCueExtensionButton } from "../cue_extensions/AddCueExtensionButton";
import { ExtensionStrip } from "../cue_extensions/ExtensionStrip";
import { PopupHoldContext } from "../cue_extensions/floating";
import { PlayIcon } from "../cue_extensions/icons";
import { PageIcon, TrashIcon } from "../script_view/icons";
import { Cell, CategoryChip, CategorySelect, CutText, DescriptionField, NotesField, NumberField, pageOf, textOf } from "./cells";

export const TABLE_ROW_ID_PREFIX = "TableViewRow";

// The same icon elements for every row: a row that shows another cue leaves them as they are.
const PAGE_ICON = <PageIcon size={16} />;
const TRASH_ICON = <TrashIcon size={16} />;
const PLAY_ICON = <PlayIcon size={14} />;

export interface RowHandlers {
  toggleSelect(cueId: string, shift: boolean): void;
  changeCategory(cueId: string, categoryId: string): void;
  goTo(cueId: string): void;
  remove(cueId: string): void;
  clickRow(cueId: string, event: React.MouseEvent): void;
  go(cueId: string): void;
  // Keeps the cue's row drawn until the answer is called (a pop-up of the row is open).
  holdRow(cueId: string): () => void;
}

export interface TableRowProps {
  cue: Cue;
  index: number;
  editing: boolean;
  columns: readonly TableColumn[];
  // Drawn widths (zoom applied).
  widths: readonly number[];
  rowHeight: number;
  category: CategoryWithVisibility | undefined;
  categories: readonly CategoryWithVisibility[];
  selected: boolean;
  complete: boolean;
  dropMark: "before" | "after" | undefined;
  handlers: RowHandlers;
}

function EditCell({ column, props }: { column: TableColumn; props: TableRowProps }) {
  const { cue, handlers } = props;
  switch (column.id) {
    case "select":
      return (
        <input
          type="checkbox"
          className="table-check"
          aria-label={`Select cue ${textOf(cue.cueNumber)}`}
          checked={props.selected}
          onChange={() => undefined}
          onClick={(event) => handlers.toggleSelect(cue.id, event.shiftKey)}
        />
      );
    case "cueType":
      return <CategorySelect cue={cue} category={props.category} categories={props.categories} onChange={(id) => handlers.changeCategory(cue.id, id)} />;
    case "cueNumber":
      return <NumberField cue={cue} />;
    case "cueNotes":
      return <NotesField cueId={cue.id} />;
    case "cueDescription":
      return <DescriptionField cue={cue} />;
    case "pageNumber":
      return <span className="table-page">{pageOf(cue)}</span>;
    case "cueExtensions":
      return (
        // The controls stay as the row changes cues; what they hold for a cue is that cue's (useCueState).
        <div className="table-extensions">
          <ExtensionStrip cue={cue} editing compact />
          <AddCueExtensionButton cue={cue} />
        </div>
      );
    case "goToButton":
      return (
        <button type="button" className="table-square-button" title="Go to cue in PDF view" aria-label={`Go to cue ${textOf(cue.cueNumber)} in PDF view`} onClick={() => handlers.goTo(cue.id)}>
          <span className="table-button-face">{PAGE_ICON}</span>
        </button>
      );
    case "delete":
      return (
        <button type="button" className="table-square-button table-delete" title="Delete cue" aria-label={`Delete cue ${textOf(cue.cueNumber)}`} onClick={() => handlers.remove(cue.id)}>
          <span className="table-button-face">{TRASH_ICON}</span>
        </button>
      );
    default:
      return null;
  }
}

function DisplayCell({ column, props }: { column: TableColumn; props: TableRowProps }) {
  const { cue, handlers } = props;
  switch (column.id) {
    case "cueType":
      return <CategoryChip category={props.category} />;
    case "cueNumber":
      return <CutText text={textOf(cue.cueNumber)} />;
    case "cueNotes":
      return <CutText text={textOf(cue.cueNotes)} />;
    case "cueDescription":
      return <CutText text={textOf(cue.cueDescription)} />;
    case "pageNumber":
      return <span className="table-page">{pageOf(cue)}</span>;
    case "cueExtensions":
      return <ExtensionStrip cue={cue} editing={false} compact />;
    case "executeCues":
      return (
        <button
          type="button"
          className="table-go"
          aria-label={`Go cue ${textOf(cue.cueNumber)}`}
          title="Go"
          onClick={(event) => {
            event.stopPropagation();
            handlers.go(cue.id);
          }}
        >
          <span className="table-button-face">
            {PLAY_ICON}
            <span>Go</span>
          </span>
        </button>
      );
    default:
      return null;
  }
}

function Row(props: TableRowProps) {
  const { cue, index, editing, columns, widths, rowHeight } = props;
  const Content = editing ? EditCell : DisplayCell;
  const { holdRow } = props.handlers;
  const hold = useMemo(() => () => holdRow(cue.id), [holdRow, cue.id]);
  return (
    <div
      id={`${TABLE_ROW_ID_PREFIX}${cue.id}`}
      className="TableViewRow table-row"
      role="row"
      aria-rowindex={index + 2}
      aria-selected={props.selected}
      data-row-cue={cue.id}
      data-parity={index % 2 === 0 ? "even" : "odd"}
      data-selected={props.selected || undefined}
      data-complete={props.complete || undefined}
      data-drop={props.dropMark}
      style={{ top: index * rowHeight, height: rowHeight } as CSSProperties}
      onClick={editing ? undefined : (event) => props.handlers.clickRow(cue.id, event)}
    >
      <PopupHoldContext.Provider value={hold}>
        {columns.map((column, i) => (
          <Cell key={column.id} column={column.id} width={widths[i]!}>
            <Content column={column} props={props} />
          </Cell>
        ))}
      </PopupHoldContext.Provider>
    </div>
  );
}

// What an edit-mode row shows of its cue; the notes field reads its own.
const editedFields = ["id", "cueCategory", "cueNumber", "cueDescription", "cuePosition", "cueExtensions"] as const;

export function sameRow(a: TableRowProps, b: TableRowProps): boolean {
  const sameCue = b.editing ? editedFields.every((field) => Object.is(a.cue[field], b.cue[field])) : a.cue === b.cue;
  return (
    sameCue &&
    a.index === b.index &&
    a.editing === b.editing &&
    a.columns === b.columns &&
    a.widths === b.widths &&
    a.rowHeight === b.rowHeight &&
    a.category === b.category &&
    a.categories === b.categories &&
    a.selected === b.selected &&
    a.complete === b.complete &&
    a.dropMark === b.dropMark &&
    a.handlers === b.handlers
  );
}

export const TableRow = memo(Row, sameRow);

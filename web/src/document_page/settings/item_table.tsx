// A settings table of the show's items (cue categories, timers): rows the
// user reorders by dragging, each ending in a delete button that asks the
// item's deletion question first, and an add button below the table.
import type { ReactNode } from "react";

import { DragHandle } from "./controls";
import { SettingsIcon } from "./icons";
import { useRowDrag } from "./row_drag";
import { useQuestion } from "./use_question";

export interface ItemTableProps<Item extends { id: string }> {
  // Names the item in the row's labels ("Move timer", "Delete timer") and its data attribute.
  kind: string;
  items: readonly Item[];
  // The headers between the drag handle's and the delete button's columns.
  headers: readonly string[];
  move(from: number, to: number): void;
  deletion: { title: string; text: string; run(id: string): void };
  // Why an item cannot go, when it cannot.
  undeletable?(item: Item): string | undefined;
  // The row's own cells.
  cells(item: Item): ReactNode;
  addLabel: string;
  onAdd(): void;
}

export function ItemTable<Item extends { id: string }>(props: ItemTableProps<Item>) {
  const { kind, items, headers, deletion } = props;
  const [ask, question] = useQuestion();
  const dragRow = useRowDrag(
    items.map((item) => item.id),
    props.move,
  );
  return (
    <>
      <div className="settings-table-scroll">
        <table className="settings-table">
          <thead>
            <tr>
              <th aria-label="Order" />
              {headers.map((header) => (
                <th key={header}>{header}</th>
              ))}
              <th>Delete</th>
            </tr>
          </thead>
          <tbody>
            {items.map((item) => {
              const drag = dragRow(item.id);
              const blocked = props.undeletable?.(item);
              return (
                <tr key={item.id} onDragOver={(event) => event.preventDefault()} onDrop={drag.drop} {...{ [`data-${kind}`]: item.id }}>
                  <td>
                    <DragHandle label={`Move ${kind}`} onDragStart={drag.start} />
                  </td>
                  {props.cells(item)}
                  <td>
                    <button
                      type="button"
                      className="settings-icon-button"
                      aria-label={`Delete ${kind}`}
                      title={blocked ?? `Delete ${kind}`}
                      disabled={blocked !== undefined}
                      onClick={() => ask({ title: deletion.title, text: deletion.text, onConfirm: () => deletion.run(item.id) })}
                    >
                      <SettingsIcon name="delete" size={18} />
                    </button>
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
      <button type="button" className="settings-add-button" onClick={props.onAdd}>
        {props.addLabel}
      </button>
      {question}
    </>
  );
}

// The table's header: one cell per column, each but the last with a grip on
// its right edge that resizes the column by pointer (previewed while it
// moves, stored on release) or by the arrow keys (stored at once).
import { useRef } from "react";

import { resizeColumnWidths, type TableColumn } from "../../replica/table/columns";

export const TABLE_HEADER_ID = "TableViewHeader";
export const KEY_RESIZE_STEP = 10;

export interface TableHeaderProps {
  columns: readonly TableColumn[];
  // Unzoomed widths.
  widths: readonly number[];
  zoom: number;
  // While a grip is dragged: the widths to show; undefined ends the preview.
  onPreview(widths: readonly number[] | undefined): void;
  onStore(widths: readonly number[]): void;
}

export function TableHeader({ columns, widths, zoom, onPreview, onStore }: TableHeaderProps) {
  const drag = useRef<{ pointerId: number; startX: number; start: readonly number[]; divider: number; latest: readonly number[] } | undefined>(undefined);

  const down = (divider: number) => (event: React.PointerEvent<HTMLElement>) => {
    if (event.button !== 0) return;
    event.preventDefault();
    event.currentTarget.setPointerCapture(event.pointerId);
    drag.current = { pointerId: event.pointerId, startX: event.clientX, start: widths, divider, latest: widths };
  };
  const move = (event: React.PointerEvent) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    current.latest = resizeColumnWidths(columns, current.start, current.divider, (event.clientX - current.startX) / zoom);
    onPreview(current.latest);
  };
  const up = (event: React.PointerEvent) => {
    const current = drag.current;
    if (!current || current.pointerId !== event.pointerId) return;
    drag.current = undefined;
    onPreview(undefined);
    if (current.latest !== current.start) onStore(current.latest);
  };
  const cancel = (event: React.PointerEvent) => {
    if (drag.current?.pointerId !== event.pointerId) return;
    drag.current = undefined;
    onPreview(undefined);
  };
  const key = (divider: number) => (event: React.KeyboardEvent) => {
    const step = event.key === "ArrowRight" ? KEY_RESIZE_STEP : event.key === "ArrowLeft" ? -KEY_RESIZE_STEP : 0;
    if (step === 0) return;
    event.preventDefault();
    onStore(resizeColumnWidths(columns, widths, divider, step));
  };

  return (
    <div id={TABLE_HEADER_ID} className="table-header" role="row" aria-rowindex={1}>
      {columns.map((column, index) => (
        <div key={column.id} className="table-header-cell" role="columnheader" data-column={column.id} style={{ width: widths[index]! * zoom }}>
          <span className="table-header-text">{column.header}</span>
          {index < columns.length - 1 ? (
            <span
              className="table-resize-grip"
              role="separator"
              aria-orientation="vertical"
              aria-label={`Resize ${column.id} column`}
              aria-valuenow={Math.round(widths[index]!)}
              tabIndex={0}
              onPointerDown={down(index)}
              onPointerMove={move}
              onPointerUp={up}
              onPointerCancel={cancel}
              onKeyDown={key(index)}
            />
          ) : null}
        </div>
      ))}
    </div>
  );
}

// Rows of a settings table reordered by dragging one onto another: the move
// is looked up by id at the drop, so a row that went meanwhile moves nothing.
import { useRef } from "react";

export interface RowDrag {
  start(): void;
  drop(): void;
}

export function useRowDrag(ids: readonly string[], move: (from: number, to: number) => void): (id: string) => RowDrag {
  const dragged = useRef<string | undefined>(undefined);
  return (id) => ({
    start: () => void (dragged.current = id),
    drop: () => {
      const from = ids.indexOf(dragged.current ?? "");
      const to = ids.indexOf(id);
      dragged.current = undefined;
      if (from >= 0 && to >= 0 && from !== to) move(from, to);
    },
  });
}

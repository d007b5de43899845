// Where the table scrolls when it follows the performance selection. Rows
// have one fixed height, so every row's place is known from its index,
// whether or not it is drawn.
import { isFiniteNumber } from "../json";

export interface TableFollowInput {
  // The user's "performanceCueFollowMode".
  mode: unknown;
  // The user's "performanceCueJumpPosition" (0 top … 1 bottom).
  jumpPosition: unknown;
  rowIds: readonly string[];
  selected: readonly string[];
  rowHeight: number;
  // The scroll offset and the height of the band under the header where rows show.
  scrollTop: number;
  bandHeight: number;
}

const jumpFraction = (value: unknown) => (isFiniteNumber(value) ? Math.min(1, Math.max(0, value)) : 0);

// The new scroll offset, or undefined to stay.
export function tableFollowOffset(input: TableFollowInput): number | undefined {
  const { rowIds, selected, rowHeight, scrollTop, bandHeight } = input;
  if (input.mode === "manualScrolling" || selected.length === 0) return undefined;
  const index = new Map(rowIds.map((id, i) => [id, i]));
  const target = index.get(selected.at(-1)!);
  if (target === undefined) return undefined;
  const rows = selected.flatMap((id) => (index.has(id) ? [index.get(id)!] : []));
  const first = Math.min(...rows);
  const last = Math.max(...rows);

  const jump = () => {
    let offset = target * rowHeight - jumpFraction(input.jumpPosition) * (bandHeight - rowHeight);
    if (rows.length > 1 && (last - first + 1) * rowHeight <= bandHeight) {
      offset = Math.max(Math.min(offset, first * rowHeight), (last + 1) * rowHeight - bandHeight);
    }
    return Math.max(0, offset);
  };
  if (input.mode === "alwaysFollow") return jump();

  const top = (row: number) => row * rowHeight - scrollTop;
  const offScreen = rows.some((row) => top(row) + rowHeight > bandHeight + 1 || top(row) < -1);
  const lastLine = !offScreen && bandHeight - (top(last) + rowHeight) < 1.5 * rowHeight;
  if (input.mode === "pageByPage") {
    if (offScreen) return (rows.length > 1 ? first : target) * rowHeight;
    if (lastLine) return scrollTop + bandHeight;
    return undefined;
  }
  // "jumpWhenOffScreen", and any other value.
  return offScreen || lastLine ? jump() : undefined;
}

// The performance selection after a click on a table row (outside edit
// mode), before it is widened to link groups.
export interface RowClickModifiers {
  shift: boolean;
  // Command on macOS, Control elsewhere.
  command: boolean;
}

export function tableRowClickSelection(rowIds: readonly string[], selected: readonly string[], clicked: string, modifiers: RowClickModifiers): string[] {
  if (modifiers.shift) {
    const anchor = [...selected].reverse().find((id) => rowIds.includes(id));
    const to = rowIds.indexOf(clicked);
    if (anchor === undefined || to < 0) return [clicked];
    const from = rowIds.indexOf(anchor);
    const range = rowIds.slice(Math.min(from, to), Math.max(from, to) + 1);
    return [...selected, ...range.filter((id) => !selected.includes(id))];
  }
  if (selected.includes(clicked)) return modifiers.command ? selected.filter((id) => id !== clicked) : [];
  return modifiers.command ? [...selected, clicked] : [clicked];
}

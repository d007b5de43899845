// The table view's columns per mode, and how their widths are laid out: fitted
// to the view from the stored widths and the minimums, and resized by moving
// a divider without changing the total.
import { isFiniteNumber } from "../json";

export type TableColumnId =
  | "select"
  | "cueType"
  | "cueNumber"
  | "cueNotes"
  | "cueDescription"
  | "pageNumber"
  | "cueExtensions"
  | "goToButton"
  | "delete"
  | "executeCues";

export interface TableColumn {
  id: TableColumnId;
  header: string;
  minWidth: number;
  flexible: boolean;
}

const column = (id: TableColumnId, header: string, minWidth: number, flexible = false): TableColumn => ({ id, header, minWidth, flexible });

export const EDIT_COLUMNS: readonly TableColumn[] = [
  column("select", "Select", 70),
  column("cueType", "Category", 90),
  column("cueNumber", "Number", 80),
  column("cueNotes", "Notes", 100, true),
  column("cueDescription", "Description", 100, true),
  column("pageNumber", "Page", 50),
  column("cueExtensions", "Extensions", 100),
  column("goToButton", "Go To", 50),
  column("delete", "Delete", 50),
];

export const PERFORMANCE_COLUMNS: readonly TableColumn[] = [
  column("cueType", "Cue Type", 150),
  column("cueNumber", "Number", 100),
  column("cueNotes", "Notes", 100, true),
  column("cueDescription", "Description", 100, true),
  column("pageNumber", "Page", 100),
  column("cueExtensions", "Extensions", 140),
  column("executeCues", "Go", 80),
];

export const columnsForMode = (mode: string): readonly TableColumn[] => (mode === "editMode" ? EDIT_COLUMNS : PERFORMANCE_COLUMNS);

export type StoredWidths = Readonly<Record<string, unknown>>;

const sum = (values: readonly number[]) => values.reduce((total, value) => total + value, 0);

// Spreads `amount` over the columns in proportion to their slack (base − floor).
function bySlack(base: readonly number[], floors: readonly number[], amount: number): number[] {
  const slack = base.map((width, i) => Math.max(0, width - floors[i]!));
  const total = sum(slack);
  return base.map((width, i) => width + (amount * slack[i]!) / total);
}

function baseWidths(columns: readonly TableColumn[], stored: StoredWidths, available: number): number[] {
  const anyStored = columns.some((c) => isFiniteNumber(stored[c.id]) && (stored[c.id] as number) > 0);
  if (anyStored) {
    return columns.map((c) => {
      const width = stored[c.id];
      return isFiniteNumber(width) ? Math.max(width, c.minWidth) : c.minWidth;
    });
  }
  const flexible = columns.filter((c) => c.flexible);
  const fixedMinimum = sum(columns.filter((c) => !c.flexible).map((c) => c.minWidth));
  const flexibleMinimum = sum(flexible.map((c) => c.minWidth));
  const share = Math.max(flexibleMinimum, available - fixedMinimum) / Math.max(1, flexible.length);
  return columns.map((c) => (c.flexible ? Math.max(c.minWidth, share) : c.minWidth));
}

// The widths of `columns` in a view `availableWidth` wide, from the stored widths.
export function fitColumnWidths(columns: readonly TableColumn[], stored: StoredWidths, availableWidth: number): number[] {
  if (columns.length === 0) return [];
  const minimums = columns.map((c) => c.minWidth);
  const available = Math.max(0, Math.round(isFiniteNumber(availableWidth) ? availableWidth : 0));
  if (available === 0 || available < sum(minimums)) return minimums;

  const base = baseWidths(columns, stored, available);
  const difference = available - sum(base);
  if (difference === 0) return base.map(Math.round);

  let widths: number[];
  const slack = sum(base.map((width, i) => Math.max(0, width - minimums[i]!)));
  if (difference < 0) {
    if (slack === 0 || slack <= -difference) return minimums;
    widths = bySlack(base, minimums, difference).map((width, i) => Math.max(width, minimums[i]!));
  } else if (slack > 0) {
    widths = bySlack(base, minimums, difference);
  } else {
    const sharing = columns.some((c) => c.flexible) ? columns.map((c) => c.flexible) : columns.map(() => true);
    const count = sharing.filter(Boolean).length;
    widths = base.map((width, i) => (sharing[i] ? width + difference / count : width));
  }

  const rounded = widths.map(Math.round);
  const lost = available - sum(rounded);
  if (lost !== 0) {
    let target = 0;
    rounded.forEach((width, i) => {
      if (width - minimums[i]! > rounded[target]! - minimums[target]!) target = i;
    });
    rounded[target] = Math.max(minimums[target]!, rounded[target]! + lost);
  }
  return rounded;
}

// The widths after the divider right of column `divider` moved by `movement` px.
export function resizeColumnWidths(columns: readonly TableColumn[], start: readonly number[], divider: number, movement: number): number[] {
  const widths = [...start];
  const moved = Math.round(movement);
  if (!(divider >= 0 && divider < columns.length - 1) || moved === 0) return widths;
  const minimumTotal = sum(columns.map((c) => c.minWidth));
  const startTotal = sum(start);
  const squeezed = startTotal > 0 && startTotal < minimumTotal;
  const floor = (i: number) => (squeezed ? Math.min(columns[i]!.minWidth, 32) : columns[i]!.minWidth);

  // Takes up to `amount` from the columns in `order`, each down to its floor; answers what it took.
  const take = (order: number[], amount: number) => {
    let left = amount;
    for (const i of order) {
      const give = Math.min(left, Math.max(0, widths[i]! - floor(i)));
      widths[i]! -= give;
      left -= give;
    }
    return amount - left;
  };
  const range = (from: number, to: number) => Array.from({ length: Math.abs(to - from) + 1 }, (_, k) => (from <= to ? from + k : from - k));

  if (moved > 0) {
    const givers = range(divider + 1, columns.length - 1);
    const slack = sum(givers.map((i) => Math.max(0, widths[i]! - floor(i))));
    widths[divider]! += take(givers, Math.min(moved, slack));
  } else {
    const givers = range(divider, 0);
    const slack = sum(givers.map((i) => Math.max(0, widths[i]! - floor(i))));
    widths[divider + 1]! += take(givers, Math.min(-moved, slack));
  }
  return widths;
}

// The stored map with every column of the mode set to its width.
export function storedWidthsAfterResize(stored: StoredWidths, columns: readonly TableColumn[], widths: readonly number[]): Record<string, number> {
  const next: Record<string, number> = {};
  for (const [key, value] of Object.entries(stored)) if (isFiniteNumber(value)) next[key] = value;
  columns.forEach((c, i) => (next[c.id] = widths[i]!));
  return next;
}

// Same widths key by key (a refit is needed only when they differ).
export function sameStoredWidths(a: StoredWidths, b: StoredWidths): boolean {
  const keys = Object.keys(a);
  return keys.length === Object.keys(b).length && keys.every((key) => Object.is(a[key], b[key]));
}

// ---- zoom ----

export const TABLE_ZOOM_STEP = 0.05;
export const TABLE_ZOOM_MIN = 0.8;
export const TABLE_ZOOM_MAX = 1;

const roundZoom = (level: number) => Math.round(level * 1000) / 1000;

export function clampTableZoom(level: number): number {
  return roundZoom(Math.min(TABLE_ZOOM_MAX, Math.max(TABLE_ZOOM_MIN, isFiniteNumber(level) ? level : 1)));
}

export const tableZoomIn = (level: number) => clampTableZoom(level + TABLE_ZOOM_STEP);
export const tableZoomOut = (level: number) => clampTableZoom(level - TABLE_ZOOM_STEP);

// The table's rows stand in the document in the order of the slots they
// were drawn in, not in cue order: a row element that moved in the document
// would have its whole content built again by the engine, which is what
// scrolling cost most. Within a row the controls are in order; Tab and
// Shift+Tab at a row's edge go on to the row of the next or previous cue,
// as they would with the rows in cue order.

const FOCUSABLE = "input, select, textarea, button, [tabindex]";

function focusablesOf(row: Element): HTMLElement[] {
  return [...row.querySelectorAll<HTMLElement>(FOCUSABLE)].filter(
    (element) => element.tabIndex >= 0 && !(element as HTMLButtonElement).disabled && element.closest("[hidden]") === null,
  );
}

export interface RowFocusPlace {
  // The cues of the rows in cue order.
  rowIds: readonly string[];
  // The drawn row element of a cue, if any.
  rowElement(cueId: string): Element | null;
  // The element that holds every row.
  rows: Element;
}

// Answers whether the focus was moved (the key's own handling is then to be
// prevented). Leaving the first or last cue's row, the focus first goes to
// the first or last control of the rows in the document, so that the key's
// own handling then leaves the table.
export function tabAcrossRows(focused: Element, backwards: boolean, place: RowFocusPlace): boolean {
  const row = focused.closest<HTMLElement>("[data-row-cue]");
  if (!row || !place.rows.contains(row)) return false;
  const inRow = focusablesOf(row);
  const at = inRow.indexOf(focused as HTMLElement);
  if (at < 0 || (backwards ? at > 0 : at < inRow.length - 1)) return false;
  const index = place.rowIds.indexOf(row.dataset.rowCue ?? "");
  const neighbourId = index < 0 ? undefined : place.rowIds[backwards ? index - 1 : index + 1];
  const neighbour = neighbourId === undefined ? null : place.rowElement(neighbourId);
  const target = neighbour ? focusablesOf(neighbour).at(backwards ? -1 : 0) : undefined;
  if (target) {
    target.focus();
    return true;
  }
  if (neighbourId === undefined) {
    const all = focusablesOf(place.rows);
    all.at(backwards ? 0 : -1)?.focus();
  }
  return false;
}

// The cells of a table row. In edit mode they edit the cue in place; in the
// other modes they show it, cutting long texts with an ellipsis (the whole
// text then shows as a tooltip). Show texts are rendered as text.
import { memo, useEffect, useLayoutEffect, useRef, type ReactNode } from "react";

import type { CategoryWithVisibility } from "../../replica/selectors";
import type { Cue, ShowState } from "../../replica/types";
import { useShow, useShowActions } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { ChevronDownIcon } from "../cue_extensions/icons";
import { inkOn } from "../script_view/cue_text";
import { setAutofocusCue } from "../window_state/window_state";

export function Cell({ width, column, children, className }: { width: number; column: string; children?: ReactNode; className?: string }) {
  return (
    <div className={`table-cell ${className ?? ""}`} role="cell" data-column={column} style={{ width }}>
      {children}
    </div>
  );
}

// Enter leaves a field (not while composing text, and not with Command, Control or Alt).
export function leavesOnEnter(event: React.KeyboardEvent<HTMLInputElement | HTMLTextAreaElement>): void {
  if (event.key !== "Enter" || event.nativeEvent.isComposing || event.metaKey || event.ctrlKey || event.altKey) return;
  event.preventDefault();
  event.currentTarget.blur();
}

export const pageOf = (cue: Cue): string => {
  const page = cue.cuePosition && typeof cue.cuePosition === "object" ? (cue.cuePosition as { page?: unknown }).page : undefined;
  return typeof page === "number" && Number.isFinite(page) ? String(page) : "";
};

export const textOf = (value: unknown): string => (typeof value === "string" ? value : value === null || value === undefined ? "" : String(value));

// A field that shows `value`, set on the element only when it differs from
// what the field holds. (React's own controlled fields also keep the value
// attribute, or a text area's text, in step: one more change of the field
// each time a row shows another cue.) Typing changes the cue, whose new
// value is then what the field already holds.
function useShownValue<T extends HTMLInputElement | HTMLTextAreaElement>(value: string) {
  const field = useRef<T>(null);
  useLayoutEffect(() => {
    if (field.current && field.current.value !== value) field.current.value = value;
  }, [value]);
  return field;
}

export function NumberField({ cue }: { cue: Cue }) {
  const actions = useShowActions();
  const services = usePageServices();
  const field = useShownValue<HTMLInputElement>(textOf(cue.cueNumber));
  return (
    <input
      ref={field}
      className="table-input table-number"
      aria-label="Cue number"
      onChange={(event) => actions.updateCueNumber(cue.id, event.target.value)}
      onKeyDown={leavesOnEnter}
      onBlur={() => services.warnings.schedule()}
    />
  );
}

const cueMaps = new WeakMap<readonly Cue[], Map<string, Cue>>();
function cueById(show: ShowState, id: string): Cue | undefined {
  let map = cueMaps.get(show.cues);
  if (!map) cueMaps.set(show.cues, (map = new Map(show.cues.map((cue) => [cue.id, cue]))));
  return map.get(id);
}

// Reads the notes from the replica itself, so typing redraws the field and not its row.
// Notes may hold line breaks (typed on the script): the field keeps them, and
// shows the first two lines within the row.
export function NotesField({ cueId }: { cueId: string }) {
  const actions = useShowActions();
  const services = usePageServices();
  const notes = useShow((show) => textOf(cueById(show, cueId)?.cueNotes));
  const autofocus = useWindowState((state) => state.autofocusCue === cueId);
  const field = useShownValue<HTMLTextAreaElement>(notes);
  useEffect(() => {
    if (!autofocus) return;
    if (!window.matchMedia?.("(hover: none) and (pointer: coarse)").matches) field.current?.focus({ preventScroll: true });
    services.window.update((state) => setAutofocusCue(state, null));
  }, [autofocus, services]);
  return (
    <textarea
      ref={field}
      className="table-input table-notes"
      aria-label="Notes"
      placeholder="Notes"
      rows={1}
      wrap="off"
      data-lines={notes.includes("\n") ? 2 : undefined}
      onChange={(event) => actions.updateCueNote(cueId, event.target.value)}
      onKeyDown={leavesOnEnter}
    />
  );
}

export function DescriptionField({ cue }: { cue: Cue }) {
  const actions = useShowActions();
  const field = useShownValue<HTMLInputElement>(textOf(cue.cueDescription));
  return (
    <input
      ref={field}
      className="table-input"
      aria-label="Description"
      placeholder="Description"
      onChange={(event) => actions.updateCueDescription(cue.id, event.target.value)}
    />
  );
}

const CHEVRON = <ChevronDownIcon size={12} />;

// The options are the same on every row, and stay as they are while the row changes cues.
const CategoryOptions = memo(function CategoryOptions({ categories }: { categories: readonly CategoryWithVisibility[] }) {
  return categories.map((option) => (
    <option key={option.id} value={option.id}>
      {option.shortHand}
    </option>
  ));
});

export function CategorySelect({
  cue,
  category,
  categories,
  onChange,
}: {
  cue: Cue;
  category: CategoryWithVisibility | undefined;
  categories: readonly CategoryWithVisibility[];
  onChange(categoryId: string): void;
}) {
  const color = category?.color ?? "#9e9e9e";
  // The colour is the field's own background, not a custom property: a
  // property its children inherit would restyle the selector (and have it
  // measure every option again) each time the row shows another cue's colour.
  return (
    <span className="table-category-field" style={{ background: `${color}60` }}>
      <select
        className="table-category"
        aria-label="Category"
        value={cue.cueCategory}
        onChange={(event) => onChange(event.target.value)}
      >
        {category ? null : <option value={cue.cueCategory}>??</option>}
        <CategoryOptions categories={categories} />
      </select>
      {CHEVRON}
    </span>
  );
}

// A category's short hand on its colour.
export function CategoryChip({ category }: { category: CategoryWithVisibility | undefined }) {
  const color = category?.color ?? "#9e9e9e";
  return (
    <span className="table-category-chip" style={{ background: color, color: inkOn(color) }}>
      <span>{category?.shortHand ?? "??"}</span>
    </span>
  );
}

// Text cut with an ellipsis; the whole text is the tooltip while it is cut.
export function CutText({ text }: { text: string }) {
  return (
    <span
      className="table-text"
      onPointerEnter={(event) => {
        const element = event.currentTarget;
        element.title = element.scrollWidth > element.clientWidth ? text : "";
      }}
    >
      {text}
    </span>
  );
}

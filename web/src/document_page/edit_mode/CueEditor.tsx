// A cue opened in place on the script (edit mode): the arrow button, the
// category, the number, the selection box, the notes, the extension editors
// and a drag handle. Every change is an ordinary, undoable show edit.
import { useContext, useEffect, useRef, type CSSProperties } from "react";

import type { Cue, CueCategorySettings } from "../../replica/types";
import { useSelection, useShow, useShowActions } from "../hooks";
import { usePageServices, useViewContext, useWindowState } from "../page_services";
import type { CueFocusField } from "../script_view/CueBody";
import { inkOn } from "../script_view/cue_text";
import { ArrowIcon, DragHandleIcon } from "../script_view/icons";
import { categoriesWithVisibility } from "../../replica/selectors";
import { SlotsContext } from "../slots";
import { collapseCue, setAutofocusCue } from "../window_state/window_state";
import { useEditorInView } from "./editor_in_view";

export interface CueEditorProps {
  cue: Cue;
  focus?: CueFocusField;
  onStartArrow(cueId: string): void;
  onDragHandle(cueId: string, event: React.PointerEvent): void;
}

export function CueEditor({ cue, focus, onStartArrow, onDragHandle }: CueEditorProps) {
  const categories = useShow(categoriesWithVisibility);
  const actions = useShowActions();
  const services = usePageServices();
  const selection = useSelection();
  const annotating = useWindowState((state) => state.pdfInteractionMode === "pdfAnnotation");
  const autofocus = useWindowState((state) => state.autofocusCue);
  const { extensionEditors: ExtensionEditors } = useContext(SlotsContext);
  const notes = useRef<HTMLTextAreaElement>(null);
  const number = useRef<HTMLInputElement>(null);
  const root = useRef<HTMLDivElement>(null);
  useEditorInView(root, useViewContext());
  const category = categories.find((candidate) => candidate.id === cue.cueCategory);
  const settings: Partial<CueCategorySettings> = category?.settings ?? {};
  const color = category?.color ?? "#9e9e9e";
  const selected = selection.selected.includes(cue.id);
  const arrowsOff = settings.hidePageLabel === true && settings.arrowsHidden === true;
  const arrowTitle = arrowsOff ? "Arrows / Labels disabled" : annotating ? "Unavailable while annotating" : "Page Position";

  useEffect(() => {
    const field = autofocus === cue.id ? "notes" : focus;
    const target = field === "number" ? number.current : (notes.current ?? number.current);
    target?.focus({ preventScroll: true });
    target?.select?.();
    if (autofocus === cue.id) services.window.update((state) => setAutofocusCue(state, null));
  }, [autofocus, cue.id, focus, services]);

  const changeCategory = (categoryId: string) => {
    const ids = selected ? selection.selected : [cue.id];
    actions.updateCueCategories(ids, categoryId);
  };

  return (
    <div
      ref={root}
      className="cue-editor"
      style={{ "--cue-color": color, "--cue-ink": inkOn(color) } as CSSProperties}
      data-cue-editor={cue.id}
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          event.stopPropagation();
          services.window.update((state) => collapseCue(state, cue.id));
        }
      }}
    >
      <button
        type="button"
        className="cue-editor-button"
        title={arrowTitle}
        aria-label={arrowTitle}
        disabled={arrowsOff || annotating}
        onPointerUp={(event) => event.stopPropagation()}
        onClick={() => onStartArrow(cue.id)}
        data-arrow-button={cue.id}
      >
        <ArrowIcon size={18} />
      </button>
      <select
        className="cue-editor-category"
        aria-label="Category"
        value={cue.cueCategory}
        onChange={(event) => changeCategory(event.target.value)}
      >
        {categories.map((option) => (
          <option key={option.id} value={option.id}>
            {option.shortHand} — {option.fullName}
          </option>
        ))}
      </select>
      <input
        ref={number}
        className="cue-editor-number"
        aria-label="Cue number"
        value={String(cue.cueNumber ?? "")}
        onChange={(event) => actions.updateCueNumber(cue.id, event.target.value)}
      />
      <input
        type="checkbox"
        className="cue-editor-select"
        aria-label="Selected"
        checked={selected}
        onChange={() => selection.toggleSelectCue(cue.id)}
      />
      {settings.notesHidden ? null : (
        <textarea
          ref={notes}
          className="cue-editor-notes"
          aria-label="Notes"
          rows={1}
          value={typeof cue.cueNotes === "string" ? cue.cueNotes : ""}
          placeholder="Notes"
          onChange={(event) => actions.updateCueNote(cue.id, event.target.value)}
        />
      )}
      {ExtensionEditors ? <ExtensionEditors cue={cue} /> : null}
      <span
        className="cue-editor-handle"
        role="button"
        tabIndex={-1}
        aria-label={`Move cue ${String(cue.cueNumber ?? "")}`}
        title={`Move cue ${String(cue.cueNumber ?? "")}`}
        onPointerDown={(event) => onDragHandle(cue.id, event)}
      >
        <DragHandleIcon size={18} />
      </span>
    </div>
  );
}

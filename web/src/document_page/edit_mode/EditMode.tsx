// Edit mode on the script: the gestures that build the cue script (add,
// open, drag, point, delete, copy and paste) and what they draw (guides,
// the dimming layer, the annotation tools). The script view itself only
// lays the view out; edit mode hands it these through its contexts.
import { useCallback, useEffect, useMemo, useRef, type ReactNode } from "react";

import { useViewMode } from "../hooks";
import { usePageServices, useWindowState } from "../page_services";
import { CueInteractionContext } from "../script_view/CueColumn";
import type { CueFocusField } from "../script_view/CueBody";
import { DestinationInteractionContext, type DestinationInteraction } from "../script_view/DestinationLayer";
import type { ScriptViewProps } from "../script_view/ScriptView";
import type { CueInteraction, OscBehaviour, PageActions } from "../slots";
import { collapseAllCues, collapseCue, expandCue, setAddCueColumnOpen } from "../window_state/window_state";
import { addCueAt, addCueInView } from "./add_cue_gestures";
import { AddCueColumn } from "./AddCueColumn";
import { AnnotationTools } from "./AnnotationTools";
import { useClipboard } from "./clipboard";
import { CueEditor } from "./CueEditor";
import { DestinationHandles } from "./DestinationHandles";
import { DimmingLayer } from "./DimmingLayer";
import { DragGuides } from "./DragGuides";
import { selectionKey } from "./selection_keys";
import { useArrowDrawing } from "./use_arrow_drawing";
import { useCueDrag } from "./use_cue_drag";
import { useEditDeps } from "./use_edit_deps";
import { moveHighlight } from "./move_highlight";
import { addCueFromMenuInTable, tableIsCurrentView } from "../table_view/table_drop";

export interface EditGestures {
  editing: boolean;
  scriptView: Pick<ScriptViewProps, "overlay" | "arrows" | "toolbarEnd">;
  addCueColumn: ReactNode;
  addCueFromMenu(categoryId: string): void;
  deleteSelectedCues(): void;
  oscBehaviours: Record<string, OscBehaviour>;
  handleKey(event: KeyboardEvent): boolean;
  cueInteraction: CueInteraction;
  destinationInteraction: DestinationInteraction;
}

// The pointer's last place over the viewer, for the menu's add-cue items.
function useLastPointer() {
  const services = usePageServices();
  const last = useRef<{ clientX: number; clientY: number } | undefined>(undefined);
  useEffect(() => {
    const move = (event: PointerEvent) => {
      const frame = services.view.current?.frame;
      if (frame && event.target instanceof Node && frame.contains(event.target)) {
        last.current = { clientX: event.clientX, clientY: event.clientY };
      }
    };
    document.addEventListener("pointermove", move, { passive: true });
    return () => document.removeEventListener("pointermove", move);
  }, [services]);
  return last;
}

export function useEditModeGestures(actions: PageActions): EditGestures {
  const deps = useEditDeps();
  const { services } = deps;
  const mode = useViewMode();
  const editing = mode === "editMode";
  const expandedCues = useWindowState((state) => state.expandedCues);
  const columnOpen = useWindowState((state) => state.addCueColumnOpen);
  const focusField = useRef<Record<string, CueFocusField>>({});
  const pointer = useLastPointer();
  const drag = useCueDrag(deps);
  const arrow = useArrowDrawing(deps);
  const clipboard = useClipboard(deps, editing);

  // Leaving edit mode closes the editors and ends the arrow.
  useEffect(() => {
    if (!editing) services.window.update(collapseAllCues);
  }, [editing, services]);

  const deleteSelectedCues = useCallback(() => {
    const ids = deps.session.editSelection.getSelectedCues();
    if (ids.length === 0) return;
    deps.show.deleteCues(ids);
    try {
      deps.session.forgetCues(ids);
    } catch {
      // The cues are gone; their selections go with the next repair of references.
    }
    services.warnings.schedule();
  }, [deps, services]);

  const addCueFromMenu = useCallback(
    (categoryId: string) => {
      if (!editing) return;
      if (tableIsCurrentView(deps)) addCueFromMenuInTable(deps, categoryId);
      else addCueAt(deps, services.view.current, categoryId, pointer.current, "pointer");
    },
    [deps, editing, pointer, services],
  );

  const oscBehaviours = useMemo<Record<string, OscBehaviour>>(
    () => ({
      addCueAtPointer: (request) => {
        if (typeof request.cueCategory === "string") addCueAt(deps, services.view.current, request.cueCategory, pointer.current, "pointer");
      },
      addCueInView: (request) => {
        if (typeof request.cueCategory === "string") addCueInView(deps, services.view.current, request.cueCategory);
      },
    }),
    [deps, pointer, services],
  );

  const open = useCallback(
    (cueId: string, field: CueFocusField) => {
      if (services.window.get().cueArrowFollowingCursor) return;
      focusField.current[cueId] = field;
      services.window.update((state) => expandCue(state, cueId));
    },
    [services],
  );

  // Only the press, not the drag's view: a drawn cue is redrawn when its ways change, not on every render.
  const pressDrag = drag.press;
  const cueInteraction = useMemo<CueInteraction>(
    () =>
      editing
        ? {
            expandedCues,
            onOpen: open,
            onPointerDown: (cueId, event) => {
              if ((event.target as Element).closest("input, textarea, select, button")) return;
              if (expandedCues.includes(cueId) && !(event.target as Element).closest(".cue-editor-handle")) return;
              pressDrag(services.view.current, cueId, event);
            },
            renderEditor: (cue) => (
              <CueEditor
                cue={cue}
                focus={focusField.current[cue.id]}
                onStartArrow={arrow.start}
                onDragHandle={(cueId, event) => pressDrag(services.view.current, cueId, event)}
              />
            ),
          }
        : { expandedCues: [] },
    [editing, expandedCues, open, pressDrag, arrow.start, services],
  );

  const destinationInteraction = useMemo<DestinationInteraction>(
    () =>
      editing
        ? {
            alwaysDrawn: expandedCues,
            following: arrow.label,
            onLabelPointerDown: (cueId, event) => {
              if (event.button !== 0 || services.window.get().pdfInteractionMode === "pdfAnnotation") return;
              event.stopPropagation();
              arrow.start(cueId);
            },
            onHighlightPointerDown: (cueId, event) => {
              if (event.button !== 0 || services.window.get().pdfInteractionMode !== "none") return;
              event.stopPropagation();
              moveHighlight(deps, services.view.current, cueId, event);
            },
          }
        : { alwaysDrawn: [] },
    [editing, expandedCues, arrow, services],
  );

  // A press outside an open cue closes it.
  useEffect(() => {
    if (expandedCues.length === 0) return undefined;
    const press = (event: PointerEvent) => {
      const target = event.target as Element | null;
      // The open cue's own pop-ups sit in the page's layer, outside the cue.
      if (target?.closest(".extension-floating")) return;
      for (const id of expandedCues) {
        if (!target?.closest(`.cue-slot[data-cue-id="${CSS.escape(id)}"]`)) services.window.update((state) => collapseCue(state, id));
      }
    };
    document.addEventListener("pointerdown", press, true);
    return () => document.removeEventListener("pointerdown", press, true);
  }, [expandedCues, services]);

  const handleKey = useCallback(
    (event: KeyboardEvent) => {
      if (!editing) return false;
      if ((event.key === "Backspace" || event.key === "Delete") && deps.session.editSelection.getSelectedCues().length > 0) {
        deleteSelectedCues();
        return true;
      }
      try {
        return selectionKey(deps, event);
      } catch {
        // The selection could not change; the key is still the edit mode's.
        return true;
      }
    },
    [editing, deps, deleteSelectedCues],
  );

  const dragOffset = drag.view.offset && drag.view.moveDestinations ? drag.view.offset : undefined;
  return {
    editing,
    scriptView: {
      overlay: editing
        ? (layers) => (
            <>
              <DragGuides guides={drag.view.guides} />
              <DestinationHandles layout={layers.layout} currentPage={layers.currentPage} deps={deps} />
            </>
          )
        : undefined,
      arrows: {
        placing: arrow.placing,
        dragged: drag.view.dragged,
        dragOffset,
        geometryVersion: drag.view.version,
      },
      toolbarEnd: editing ? <AnnotationTools /> : null,
    },
    addCueColumn: (
      <AddCueColumn
        deps={deps}
        open={editing}
        narrowOpen={columnOpen}
        onClose={() => services.window.update((state) => setAddCueColumnOpen(state, false))}
        onOpen={() => services.window.update((state) => setAddCueColumnOpen(state, true))}
        onSettings={() => actions.openModal("settings")}
      />
    ),
    addCueFromMenu,
    deleteSelectedCues,
    oscBehaviours: { ...oscBehaviours, ...clipboard.oscBehaviours },
    handleKey,
    cueInteraction,
    destinationInteraction,
  };
}

// Hands the script view edit mode's ways with cues and labels (another mode's
// in that mode), and draws the dimming layer.
export function EditMode({ gestures, otherModes, children }: { gestures: EditGestures; otherModes?: CueInteraction; children: ReactNode }) {
  const interaction = gestures.editing ? gestures.cueInteraction : (otherModes ?? gestures.cueInteraction);
  return (
    <CueInteractionContext.Provider value={interaction}>
      <DestinationInteractionContext.Provider value={gestures.destinationInteraction}>
        {children}
        {gestures.editing ? <DimmingLayer /> : null}
      </DestinationInteractionContext.Provider>
    </CueInteractionContext.Provider>
  );
}

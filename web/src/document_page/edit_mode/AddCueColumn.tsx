// The add-cue column (edit mode): one button per category; a click adds a
// cue in view, a drag drops one onto a cue (linked to it), a PDF page (with
// a page destination there) or a cue page. Hidden categories add nothing.
// On narrow windows it is opened and closed by hand (`use_column_swipes`).
import { useEffect, useRef, useState, type CSSProperties } from "react";

import { categoriesWithVisibility } from "../../replica/selectors";
import { isMacos } from "../../bridge/shell_info";
import { useShow } from "../hooks";
import { usePageServices, useViewContext } from "../page_services";
import { inkOn } from "../script_view/cue_text";
import { SettingsIcon } from "../script_view/icons";
import { setCueArrowHoveredCueId, setDraggingAddCue } from "../window_state/window_state";
import { addCueAt, addCueInView } from "./add_cue_gestures";
import { addCueAtTableTarget, followTableDrag, tableDropTarget, tableIsCurrentView } from "../table_view/table_drop";
import { cueIdAt } from "./pointer_targets";
import { followPress } from "./pointer_gesture";
import { useColumnSwipes } from "./use_column_swipes";
import type { EditDeps } from "./use_edit_deps";

export function shortcutLabel(position: number): string {
  return isMacos() ? `⌘${position}` : `Ctrl+${position}`;
}

interface Ghost {
  x: number;
  y: number;
  label: string;
  color: string;
}

// Narrow windows show the column only while the app bar's "Add Cues" (or a swipe) opened it.
export const NARROW_LAYOUT = 799;
// On these a click in the viewer closes it and a swipe from the viewer's edge opens it.
export const NARROWEST_LAYOUT = 600;

function useWindowWidth(): number {
  const [width, setWidth] = useState(() => window.innerWidth);
  useEffect(() => {
    const follow = () => setWidth(window.innerWidth);
    window.addEventListener("resize", follow);
    return () => window.removeEventListener("resize", follow);
  }, []);
  return width;
}

export interface AddCueColumnProps {
  deps: EditDeps;
  open: boolean;
  narrowOpen: boolean;
  onClose(): void;
  onOpen(): void;
  onSettings(): void;
}

export function AddCueColumn({ deps, open: editing, narrowOpen, onClose, onOpen, onSettings }: AddCueColumnProps) {
  const width = useWindowWidth();
  const wide = width > NARROW_LAYOUT;
  const open = editing && (wide || narrowOpen);
  const categories = useShow(categoriesWithVisibility);
  const context = useViewContext();
  const services = usePageServices();
  const [ghost, setGhost] = useState<Ghost | null>(null);
  const column = useRef<HTMLElement>(null);
  useColumnSwipes({
    open,
    narrow: editing && !wide,
    narrowest: width <= NARROWEST_LAYOUT,
    column,
    viewer: context?.frame,
    setOpen: (next) => (next ? onOpen() : onClose()),
  });

  const press = (categoryId: string, label: string, color: string) => (event: React.PointerEvent) => {
    if (event.button !== 0) return;
    followPress(event, {
      onStart: (_, at) => {
        services.window.update((state) => setDraggingAddCue(state, categoryId));
        setGhost({ x: at.clientX, y: at.clientY, label, color });
      },
      onMove: (at) => {
        setGhost({ x: at.clientX, y: at.clientY, label, color });
        if (tableIsCurrentView(deps)) return followTableDrag(services, at);
        services.window.update((state) => setCueArrowHoveredCueId(state, cueIdAt(at.clientX, at.clientY) ?? null));
      },
      onEnd: (at, cancelled) => {
        const hovered = services.window.get().cueArrowHoveredCueId;
        setGhost(null);
        services.window.update((state) => setDraggingAddCue(state, null));
        if (cancelled) return;
        if (!tableIsCurrentView(deps)) addCueAt(deps, services.view.current, categoryId, at, "drop", hovered);
        else if (tableDropTarget(at.clientX, at.clientY)) addCueAtTableTarget(deps, categoryId, tableDropTarget(at.clientX, at.clientY));
      },
      onClick: () => addCueInView(deps, services.view.current, categoryId),
    });
  };

  if (!open) return null;
  return (
    <aside className="add-cue-column" ref={column} aria-label="Add Cue">
      <h2 className="add-cue-title">Add Cue</h2>
      <div className="add-cue-buttons">
        {categories.map((category, index) => {
          const hidden = !category.visible;
          const position = index + 1;
          const title = hidden ? `${category.fullName} is hidden` : `Add ${category.fullName} Cue`;
          return (
            <button
              key={category.id}
              type="button"
              className="add-cue-button"
              title={title}
              aria-label={title}
              aria-disabled={hidden || !context}
              data-hidden={hidden || undefined}
              style={{ "--cue-color": category.color, "--cue-ink": inkOn(category.color) } as CSSProperties}
              onPointerDown={hidden || !context ? undefined : press(category.id, category.shortHand, category.color)}
              onKeyDown={(event) => {
                if ((event.key === "Enter" || event.key === " ") && !hidden) {
                  event.preventDefault();
                  addCueInView(deps, services.view.current, category.id);
                }
              }}
            >
              <span className="add-cue-short">{category.shortHand}</span>
              {position <= 9 ? <span className="add-cue-shortcut">{shortcutLabel(position)}</span> : null}
            </button>
          );
        })}
      </div>
      {wide ? (
        <button type="button" className="add-cue-settings" onClick={onSettings} title="Show File Settings">
          <SettingsIcon size={16} />
          <span>Show File Settings</span>
        </button>
      ) : null}
      {ghost ? (
        <div className="add-cue-ghost" style={{ left: ghost.x, top: ghost.y, background: ghost.color, color: inkOn(ghost.color) }}>
          {ghost.label}
        </div>
      ) : null}
    </aside>
  );
}

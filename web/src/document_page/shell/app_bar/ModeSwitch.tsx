// The switch between edit and performance mode, with the labels beside it
// on wider windows, and the "Performance Mode Options" menu.
import { Popover } from "./Popover";

type Mode = "editMode" | "performanceMode" | "customizeViewMode";

export interface ModeSwitchProps {
  mode: string;
  showLabels: boolean;
  onMode(mode: Mode): void;
  onEditLayout(): void;
  onOpenWidgets(): void;
}

export function ModeSwitch({ mode, showLabels, onMode, onEditLayout, onOpenWidgets }: ModeSwitchProps) {
  const performing = mode !== "editMode";
  // A focused text field in the viewer is left first, so that its edit is kept.
  const choose = (next: Mode) => {
    (document.activeElement as HTMLElement | null)?.blur?.();
    onMode(next);
  };
  return (
    <div className="bar-group mode-switch">
      {showLabels ? (
        <button type="button" className="mode-label" data-active={!performing || undefined} onClick={() => choose("editMode")}>
          Edit
        </button>
      ) : null}
      <button
        type="button"
        role="switch"
        aria-checked={performing}
        aria-label="Performance mode"
        title={performing ? "Switch to edit mode" : "Switch to performance mode"}
        className="mode-toggle"
        onClick={() => choose(performing ? "editMode" : "performanceMode")}
      >
        <span className="mode-toggle-thumb" />
      </button>
      {showLabels ? (
        <button type="button" className="mode-label" data-active={performing || undefined} onClick={() => choose("performanceMode")}>
          Performance
        </button>
      ) : null}
      <Popover title="Performance Mode Options" label={<span aria-hidden="true">⋮</span>}>
        {(close) => (
          <ul className="menu-list" role="menu">
            <li role="none">
              <button type="button" role="menuitem" className="menu-item" onClick={() => (close(), onEditLayout())}>
                Edit Performance Layout
              </button>
            </li>
            <li role="none">
              <button type="button" role="menuitem" className="menu-item" onClick={() => (close(), onOpenWidgets())}>
                Open Widgets Window
              </button>
            </li>
          </ul>
        )}
      </Popover>
    </div>
  );
}

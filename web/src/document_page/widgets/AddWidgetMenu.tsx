// The Add Widget button and its menu: groups open a submenu of their kinds,
// standalone entries add their kind directly. A new widget sits at 20, 20
// from the top left with its kind's minimum size, on top of the others.
import { useEffect, useRef, useState } from "react";

import { useShowActions } from "../hooks";
import { PlusIcon } from "../script_view/icons";
import { ADD_WIDGET_MENU, catalogueEntry, type LayoutTarget } from "./catalogue";
import { ChevronRightIcon } from "./icons";

const NEW_WIDGET_POSITION = { x: 20, y: 20, horizontalAnchor: "left", verticalAnchor: "top" } as const;
const SUBMENU_CLOSE_DELAY_MS = 100;

export function AddWidgetMenu({ target = "performance", compact = false }: { target?: LayoutTarget; compact?: boolean }) {
  const show = useShowActions();
  const [open, setOpen] = useState(false);
  const [group, setGroup] = useState<string | null>(null);
  const root = useRef<HTMLDivElement>(null);
  const leaving = useRef<ReturnType<typeof setTimeout>>();

  const close = () => {
    setOpen(false);
    setGroup(null);
  };

  useEffect(() => {
    if (!open) return undefined;
    const outside = (event: Event) => {
      if (!root.current?.contains(event.target as Node)) close();
    };
    const key = (event: KeyboardEvent) => {
      if (event.key === "Escape") close();
    };
    // A press in an embedded frame of the page takes the focus from this window's document.
    const blur = () => close();
    document.addEventListener("pointerdown", outside, true);
    document.addEventListener("keydown", key);
    window.addEventListener("blur", blur);
    return () => {
      document.removeEventListener("pointerdown", outside, true);
      document.removeEventListener("keydown", key);
      window.removeEventListener("blur", blur);
    };
  }, [open]);
  useEffect(() => () => clearTimeout(leaving.current), []);

  const add = (widgetType: unknown) => {
    close();
    const size = catalogueEntry(widgetType).minimumSize;
    show.addWidget(structuredClone(widgetType), undefined, { ...NEW_WIDGET_POSITION }, { ...size }, target);
  };
  const stay = () => clearTimeout(leaving.current);

  return (
    <div className="add-widget" ref={root} data-compact={compact || undefined}>
      <button
        type="button"
        className={compact ? "add-widget-button add-widget-compact" : "bar-button bar-button-text bar-button-primary add-widget-button"}
        title="Add Widget"
        aria-label="Add Widget"
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={() => (open ? close() : setOpen(true))}
      >
        <PlusIcon size={compact ? 16 : 18} />
        {compact ? null : <span>Add Widget</span>}
      </button>
      {open ? (
        <ul
          className="add-widget-menu"
          role="menu"
          onPointerLeave={() => {
            leaving.current = setTimeout(() => setGroup(null), SUBMENU_CLOSE_DELAY_MS);
          }}
          onPointerEnter={stay}
        >
          {ADD_WIDGET_MENU.map((item) =>
            "group" in item ? (
              <li key={item.group} role="none" className="add-widget-group" onPointerEnter={() => (stay(), setGroup(item.group))}>
                <button
                  type="button"
                  role="menuitem"
                  className="add-widget-item"
                  aria-haspopup="menu"
                  aria-expanded={group === item.group}
                  onClick={() => setGroup(group === item.group ? null : item.group)}
                >
                  <span>{item.group}</span>
                  <ChevronRightIcon size={14} />
                </button>
                {group === item.group ? (
                  <ul className="add-widget-submenu" role="menu" onPointerEnter={stay}>
                    {item.types.map((type) => (
                      <li key={catalogueEntry(type).label} role="none">
                        <button type="button" role="menuitem" className="add-widget-item" onClick={() => add(type)}>
                          {catalogueEntry(type).label}
                        </button>
                      </li>
                    ))}
                  </ul>
                ) : null}
              </li>
            ) : (
              <li key={catalogueEntry(item.type).label} role="none" onPointerEnter={() => (stay(), setGroup(null))}>
                <button type="button" role="menuitem" className="add-widget-item" onClick={() => add(item.type)}>
                  {catalogueEntry(item.type).label}
                </button>
              </li>
            ),
          )}
        </ul>
      ) : null}
    </div>
  );
}

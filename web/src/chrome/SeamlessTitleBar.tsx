// The title bar a page draws itself on macOS and Linux, in a window without
// a native one: drag to move, double click for the desktop's action, the
// title centred with its unsaved/edited ending, and the window buttons.
import { useRef, type ReactNode } from "react";

import { isMacos, isMacosOrLinux } from "../bridge/shell_info";
import { DRAG_REGION_ATTRIBUTE } from "./drag_region";
import { splitTitle, TITLE_SUFFIXES } from "./title_suffix";
import { titleBarDoubleClick } from "./title_bar_double_click";
import { useWindowDragRegion } from "./use_window_drag_region";
import { WindowControlButtons } from "./WindowControlButtons";

export interface SeamlessTitleBarProps {
  title: string;
  backgroundColor?: string;
  textColor?: string;
  height?: number;
  startAction?: ReactNode;
  endAction?: ReactNode;
  forceShow?: boolean;
  buttonWidth?: number;
  controlButtonHeight?: number;
}

// Room for the window's own close, minimise and zoom buttons on macOS.
const MACOS_BUTTONS_WIDTH = 76;
const dragRegion = { [DRAG_REGION_ATTRIBUTE]: "" };

// Clicks and double clicks on the actions stay with the actions.
function Action({ children }: { children: ReactNode }) {
  return (
    <div className="title-bar-action" onClick={(e) => e.stopPropagation()} onDoubleClick={(e) => e.stopPropagation()}>
      {children}
    </div>
  );
}

export function SeamlessTitleBar({
  title,
  backgroundColor = "transparent",
  textColor = "var(--text-primary)",
  height = 36,
  startAction,
  endAction,
  forceShow = false,
  buttonWidth = 46,
  controlButtonHeight,
}: SeamlessTitleBarProps) {
  const shown = isMacosOrLinux() || forceShow;
  useWindowDragRegion(height, shown);
  const { base, suffix } = splitTitle(title);
  // A suffix that goes away keeps its text while it shrinks.
  const lastSuffix = useRef<string>(TITLE_SUFFIXES[1]);
  if (suffix) lastSuffix.current = suffix;
  if (!shown) return null;
  return (
    <header
      className="title-bar"
      {...dragRegion}
      style={{ height, backgroundColor, color: textColor }}
      onDoubleClick={() => void titleBarDoubleClick()}
    >
      {isMacos() && <div className="title-bar-macos-space" {...dragRegion} style={{ width: MACOS_BUTTONS_WIDTH }} />}
      {startAction && <Action>{startAction}</Action>}
      <div className="title-bar-fill" {...dragRegion} />
      <div className="title-bar-title">
        <span className="title-bar-base">{base}</span>
        <span className={suffix ? "title-bar-suffix" : "title-bar-suffix title-bar-suffix-hidden"} aria-hidden={!suffix}>
          {suffix ?? lastSuffix.current}
        </span>
      </div>
      {endAction && <Action>{endAction}</Action>}
      {!isMacos() && <WindowControlButtons width={buttonWidth} height={controlButtonHeight ?? height} />}
    </header>
  );
}

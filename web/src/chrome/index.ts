// The page chrome every page is built from.
export { AppShell } from "./AppShell";
export { SeamlessTitleBar, type SeamlessTitleBarProps } from "./SeamlessTitleBar";
export { WindowControlButtons } from "./WindowControlButtons";
export { DocumentWindowStateTracker } from "./DocumentWindowStateTracker";
export { useWindowDragRegion } from "./use_window_drag_region";
export { useWindowTitle } from "./use_window_title";
export { useSuppressContextMenu } from "./context_menu";
export { titleBarDoubleClick } from "./title_bar_double_click";
export {
  choosePalette,
  pdfContentIsDark,
  useAppTheme,
  usePdfContentThemePreference,
  useSystemPrefersDark,
  useThemePreference,
} from "./theme";
export { darkPalette, lightPalette, overlayPalette, type Palette } from "./palettes";
export { useAppEvent } from "./use_app_event";
export { ProgressBar, type ProgressBarProps } from "./ProgressBar";

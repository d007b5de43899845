// The platform operations a page may call on its own window. Failures of
// window controls are ignored: a button that cannot act simply does nothing.
import { invoke } from "../bridge/invoke";

const ignoring = (operation: string) => (): Promise<void> =>
  invoke(`platform:window.${operation}`).then(
    () => undefined,
    () => undefined,
  );

export const minimizeWindow = ignoring("minimize");
export const toggleMaximizeWindow = ignoring("toggle_maximize");
export const closeWindow = ignoring("close");
export const startDraggingWindow = ignoring("start_dragging");

export async function isWindowMaximized(): Promise<boolean> {
  return (await invoke<unknown>("platform:window.is_maximized")) === true;
}

export function windowTitle(): Promise<unknown> {
  return invoke<unknown>("platform:window.title");
}

export interface WindowGeometry {
  x: number;
  y: number;
  width: number;
  height: number;
  scaleFactor: number;
}

// Outer position, inner size and scale factor, read together, in physical pixels.
export async function readWindowGeometry(): Promise<WindowGeometry> {
  const [position, size, scaleFactor] = await Promise.all([
    invoke<{ x?: unknown; y?: unknown }>("platform:window.outer_position"),
    invoke<{ width?: unknown; height?: unknown }>("platform:window.inner_size"),
    invoke<unknown>("platform:window.scale_factor"),
  ]);
  const geometry = { x: position?.x, y: position?.y, width: size?.width, height: size?.height, scaleFactor };
  const numbers = Object.values(geometry);
  if (!numbers.every((n) => typeof n === "number" && Number.isFinite(n)) || (scaleFactor as number) <= 0) {
    throw new Error("The window's geometry could not be read");
  }
  return geometry as WindowGeometry;
}

// What a page knows about where it runs. Inside the application the core
// defines `window.__orvelleShell` (the window's label and the platform)
// before any page script runs; in a plain browser it is absent and the page
// answers commands itself (web_stub.ts).

export type Platform = "macos" | "windows" | "linux" | "ios" | "android";

export interface ShellInfo {
  label: string;
  platform: Platform | undefined;
}

// The label a page takes as its own outside the application.
export const OUTSIDE_APP_LABEL = "Document:1-Pdf";

const platforms: readonly Platform[] = ["macos", "windows", "linux", "ios", "android"];

export function shellInfo(): ShellInfo | undefined {
  const info = (globalThis as { __orvelleShell?: unknown }).__orvelleShell;
  if (typeof info !== "object" || info === null) return undefined;
  const { label, platform } = info as Record<string, unknown>;
  if (typeof label !== "string") return undefined;
  return { label, platform: platforms.find((known) => known === platform) };
}

// Where the command socket listens and this webview's secret for it, when the core offers one.
export function socketInfo(): { port: number; secret: string } | undefined {
  const info = (globalThis as { __orvelleShell?: { socket?: unknown } }).__orvelleShell;
  const socket = info?.socket;
  if (typeof socket !== "object" || socket === null) return undefined;
  const { port, secret } = socket as Record<string, unknown>;
  if (typeof port !== "number" || typeof secret !== "string") return undefined;
  return { port, secret };
}

export function isAppShell(): boolean {
  return shellInfo() !== undefined;
}

// The calling window's label; "Document:1-Pdf" outside the application.
export function currentWindowLabel(): string {
  return shellInfo()?.label ?? OUTSIDE_APP_LABEL;
}

const platformIs = (platform: Platform) => () => shellInfo()?.platform === platform;

export const isMacos = platformIs("macos");
export const isWindows = platformIs("windows");
export const isLinux = platformIs("linux");
export const isIos = platformIs("ios");
export const isAndroid = platformIs("android");
export const isDesktop = () => isMacos() || isWindows() || isLinux();
export const isMobile = () => isIos() || isAndroid();
// The pages draw their own seamless title bar where this holds.
export const isMacosOrLinux = () => isDesktop() && !isWindows();

// The same tests under the names the page chrome uses.
export { isMacos as isMacOS, isIos as isIOS, isMacosOrLinux as usesSeamlessTitleBar };

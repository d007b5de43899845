// The pages' only way to the core: commands, events, platform tests, window
// labels and the logger.
export { appInvoke, type InvokeOptions } from "./app_invoke";
export { appEmit, appEmitTo, appListen, type ListenOptions } from "./app_events";
export { onOpenAcknowledgementsInPage, onOpenDocumentationInPage } from "./in_page_windows";
export {
  currentWindowLabel,
  isAndroid,
  isAppShell,
  isDesktop,
  isIOS,
  isIos,
  isLinux,
  isMacOS,
  isMacos,
  isMacosOrLinux,
  isMobile,
  isWindows,
  usesSeamlessTitleBar,
} from "./shell_info";
export { APP_EVENTS, crdtUpdateEvent, type AppEvent, type EventName, type PayloadOf } from "./events/catalogue";
export type { ReceivedEvent, Unlisten } from "./events/bus";
export * from "./payloads";
export { appLogger, frontendLogger } from "./log/app_logger";

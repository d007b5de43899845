// What the parts of one document page share: the window state, the view
// context of the script viewer, the pop-up messages and the document's
// name. The shell makes them once; components reach them through hooks.
import { createContext, useCallback, useContext, useRef, useSyncExternalStore } from "react";

import { PageEventRelay } from "./shell/page_event_relay";
import { ViewContextHolder, type ViewContext } from "./viewer/view_context";
import { CueWarningChecks } from "./warnings/warning_checks";
import { PageMessages } from "./window_state/messages";
import { Store } from "./window_state/store";
import { initialWindowState, type WindowState } from "./window_state/window_state";

export interface PageServices {
  window: Store<WindowState>;
  view: ViewContextHolder;
  messages: PageMessages;
  // The name the page shows for the document (the file name without its extension).
  documentName: Store<string>;
  // The cue warnings and their idle recomputation (schedule()).
  warnings: CueWarningChecks;
  // A script PDF the page opened in place of the document's (a revised script).
  replacedScript: Store<Uint8Array | undefined>;
  // The window's events, listened to from the page's start, with the handlers of the page that shows.
  pageEvents: PageEventRelay;
  // Whether the page's first view is on screen (page 1 of the script with its
  // cues, or whatever the page shows instead); work the page needs only later waits for it.
  firstPaint: Store<boolean>;
}

export function createPageServices(given: Partial<PageServices> = {}): PageServices {
  return {
    window: new Store(initialWindowState),
    view: new ViewContextHolder(),
    messages: new PageMessages(),
    documentName: new Store("Script 1"),
    warnings: new CueWarningChecks(),
    replacedScript: new Store<Uint8Array | undefined>(undefined),
    pageEvents: new PageEventRelay(),
    firstPaint: new Store(false),
    ...given,
  };
}

export const PageServicesContext = createContext<PageServices | undefined>(undefined);

export function usePageServices(): PageServices {
  const services = useContext(PageServicesContext);
  if (!services) throw new Error("A document page part was rendered outside its page");
  return services;
}

// Reads one slice of a store; the component wakes only when the slice changes (by identity).
export function useStoreSlice<S, T>(store: Store<S>, selector: (state: S) => T): T {
  const cache = useRef<{ state: S; selector: (state: S) => T; value: T } | undefined>(undefined);
  const read = () => {
    const state = store.get();
    const cached = cache.current;
    if (cached !== undefined && cached.state === state && cached.selector === selector) return cached.value;
    const value = selector(state);
    const kept = cached && Object.is(cached.value, value) ? cached.value : value;
    cache.current = { state, selector, value: kept };
    return kept;
  };
  const subscribe = useCallback((listener: () => void) => store.subscribe(listener), [store]);
  return useSyncExternalStore(subscribe, read, read);
}

export function useWindowState<T>(selector: (state: WindowState) => T): T {
  return useStoreSlice(usePageServices().window, selector);
}

// Applies one of the window state's rules.
export function useWindowRule() {
  const { window } = usePageServices();
  return useCallback(
    <A extends unknown[]>(rule: (state: WindowState, ...args: A) => WindowState, ...args: A) =>
      window.update((state) => rule(state, ...args)),
    [window],
  );
}

export function useViewContext(): ViewContext | undefined {
  const { view } = usePageServices();
  return useSyncExternalStore(
    (listener) => view.subscribe(listener),
    () => view.current,
  );
}

// React access to the replica: small hooks per slice of state, each waking
// its component only when its own slice really changed.
import { createContext, useContext, useMemo, useRef, useSyncExternalStore } from "react";

import type { Unsubscribe } from "../replica/crdt_port";
import { pageReplica } from "../replica/page_replica";
import type { DocumentReplica } from "../replica/replica";
import { createSessionActions, selectedCues, type SelectionActions } from "../replica/session_actions";
import { createShowActions } from "../replica/actions/show_actions";
import type { SessionState, ShowState } from "../replica/types";
import { lookupViewMode } from "../replica/user_settings";

// Tests and previews may give their own replica; pages use the loaded one.
export const ReplicaContext = createContext<DocumentReplica | undefined>(undefined);

export function useReplica(): DocumentReplica {
  return useContext(ReplicaContext) ?? pageReplica();
}

// Same by identity, element by element for lists, member by member for objects.
export function selectionEqual(a: unknown, b: unknown): boolean {
  if (Object.is(a, b)) return true;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((item, i) => Object.is(item, b[i]));
  if (typeof a !== "object" || typeof b !== "object" || a === null || b === null || Array.isArray(a) || Array.isArray(b)) {
    return false;
  }
  const keysA = Object.keys(a);
  const other = b as Record<string, unknown>;
  return (
    keysA.length === Object.keys(b).length &&
    keysA.every((key) => Object.hasOwn(other, key) && Object.is((a as Record<string, unknown>)[key], other[key]))
  );
}

type Selector<S, T> = (state: S, userKey: string) => T;

function useSelected<S, T>(
  subscribe: (listener: () => void) => Unsubscribe,
  read: () => S,
  userKey: () => string,
  selector: Selector<S, T>,
  equal: (a: T, b: T) => boolean,
): T {
  const cache = useRef<{ source: S; user: string; selector: Selector<S, T>; value: T } | undefined>(undefined);
  const snapshot = () => {
    const source = read();
    const user = userKey();
    const cached = cache.current;
    if (cached && cached.source === source && cached.user === user && cached.selector === selector) return cached.value;
    const next = selector(source, user);
    const value = cached && equal(cached.value, next) ? cached.value : next;
    cache.current = { source, user, selector, value };
    return value;
  };
  return useSyncExternalStore(subscribe, snapshot, snapshot);
}

// Subscriptions kept by identity, so that a component drawn again (a table
// row taking another cue) keeps its subscriptions instead of renewing them.
const showSubscriptions = new WeakMap<DocumentReplica, (listener: () => void) => Unsubscribe>();
const sessionSubscriptions = new WeakMap<DocumentReplica, (listener: () => void) => Unsubscribe>();

function subscriptionOf(kept: WeakMap<DocumentReplica, (listener: () => void) => Unsubscribe>, replica: DocumentReplica, make: () => (listener: () => void) => Unsubscribe) {
  let subscribe = kept.get(replica);
  if (!subscribe) kept.set(replica, (subscribe = make()));
  return subscribe;
}

export function useShow<T>(selector: Selector<ShowState, T>, equal: (a: T, b: T) => boolean = selectionEqual): T {
  const replica = useReplica();
  return useSelected(
    subscriptionOf(showSubscriptions, replica, () => (listener) => replica.subscribeShow(listener)),
    () => replica.readShow(),
    () => replica.activeUserKey(),
    selector,
    equal,
  );
}

export function useSession<T>(selector: Selector<SessionState, T>, equal: (a: T, b: T) => boolean = selectionEqual): T {
  const replica = useReplica();
  return useSelected(
    subscriptionOf(sessionSubscriptions, replica, () => (listener) => replica.subscribeSession(listener)),
    () => replica.readSession(),
    () => replica.pageUserKey(),
    selector,
    equal,
  );
}

export function useUsername(): string | null {
  const replica = useReplica();
  return useSyncExternalStore(
    (listener) => replica.subscribeUser(listener),
    () => replica.username(),
  );
}

// One set of actions per replica, shared by every component: rows and
// fields mount by the dozen while the table scrolls, and the actions hold
// nothing of their own but the replica.
const showActionsOf = new WeakMap<DocumentReplica, ReturnType<typeof createShowActions>>();
const sessionActionsOf = new WeakMap<DocumentReplica, ReturnType<typeof createSessionActions>>();

export function useShowActions() {
  const replica = useReplica();
  let actions = showActionsOf.get(replica);
  if (!actions) showActionsOf.set(replica, (actions = createShowActions(replica)));
  return actions;
}

export function useSessionActions() {
  const replica = useReplica();
  let actions = sessionActionsOf.get(replica);
  if (!actions) sessionActionsOf.set(replica, (actions = createSessionActions(replica)));
  return actions;
}

export function useViewMode(): string {
  const replica = useReplica();
  const username = useUsername();
  return useShow((show) => lookupViewMode(show, username ?? replica.username()));
}

// The selection of the current view mode with its four operations.
export function useSelection(): { selected: string[] } & SelectionActions {
  const mode = useViewMode();
  const actions = useSessionActions();
  const selected = useSession((session, user) => selectedCues(session, mode === "editMode" ? "edit" : "performance", user));
  return useMemo(() => ({ ...actions.forViewMode(), selected }), [actions, selected, mode]);
}

export function useUndoTargets(): { undo: string | undefined; redo: string | undefined } {
  const replica = useReplica();
  const subscribe = (listener: () => void) => {
    const stops = [replica.undoJournal.subscribe(listener), replica.subscribeShow(listener)];
    return () => stops.forEach((stop) => stop());
  };
  const undo = useSyncExternalStore(subscribe, () => replica.undoTarget());
  const redo = useSyncExternalStore(subscribe, () => replica.redoTarget());
  return { undo, redo };
}

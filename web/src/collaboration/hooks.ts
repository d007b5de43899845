// The collaboration state pages show, kept current through the core's
// events: who takes part now, where this show is hosted, how many clients
// it has, the users widget's rows, and the welcome page's list of hosts
// found on the network.
import { useCallback, useEffect, useMemo, useRef, useState } from "react";

import { appInvoke, type InvokeOptions } from "../bridge/app_invoke";
import type { EventName } from "../bridge/events/catalogue";
import type { FoundCollabServer } from "../bridge/payloads";
import { useAppEvent } from "../chrome";
import { clickServer, emptyServerList, type ServerListState, serverRows, warningText, withFoundServer } from "./server_list";
import { useCollaborationRole } from "./use_collaboration_role";
import { type CollaborationUserRow, collaborationUserRows } from "./users";

// A value the page asks the core for once, then follows through an event;
// `read` turns an answer (null after a failure) or a payload into the value.
function useAskedThenFollowed<T>(command: string, event: EventName, read: (answer: unknown) => T): T {
  const [value, setValue] = useState<T>(() => read(null));
  const reader = useRef(read);
  useEffect(() => {
    let live = true;
    void appInvoke<unknown>(command, {}, { suppressFailureMessage: true }).then(
      (answer) => live && setValue(reader.current(answer)),
    );
    return () => {
      live = false;
    };
  }, [command]);
  useAppEvent(event, (delivered) => setValue(reader.current(delivered.payload)));
  return value;
}

const names = (answer: unknown): string[] =>
  Array.isArray(answer) ? answer.filter((name): name is string => typeof name === "string") : [];
const text = (answer: unknown): string | null => (typeof answer === "string" ? answer : null);
const count = (answer: unknown): number => (typeof answer === "number" ? answer : 0);

// The user names taking part in the page's document's collaboration.
export function useCollaborationPresence(): string[] {
  return useAskedThenFollowed("get_active_collaboration_usernames_command", "CollaborationPresenceChange", names);
}

// The address this show is hosted at ("0.0.0.0:<port>"), or null.
export function useHostingAddress(): string | null {
  return useAskedThenFollowed("get_collab_server_socket_address_command", "CollabServerSocketChange", text);
}

// How many clients the hosted show has.
export function useCollaborationClientCount(): number {
  return useAskedThenFollowed("get_collaboration_client_count_command", "CollaborationClientCountChange", count);
}

// The users widget's rows for the show's per-user settings map.
export function useCollaborationUserRows(usersByName: unknown): CollaborationUserRow[] {
  const role = useCollaborationRole();
  const presence = useCollaborationPresence();
  return useMemo(() => collaborationUserRows(usersByName, role, presence), [usersByName, role, presence]);
}

// The user's name as a page without a document keeps it: read once, then
// changed through the core, which stores it trimmed (none when blank).
export function useSettingsUsername(): [string | null, (name: string) => Promise<void>] {
  const [name, setName] = useState<string | null>(null);
  useEffect(() => {
    let live = true;
    void appInvoke<unknown>("get_effective_username_command", {}, { suppressFailureMessage: true }).then(
      (answer) => live && setName(trimmedName(answer)),
    );
    return () => {
      live = false;
    };
  }, []);
  const change = useCallback(async (next: string) => {
    setName(trimmedName(await appInvoke<unknown>("set_username_command", { username: trimmedName(next) })));
  }, []);
  return [name, change];
}

function trimmedName(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

// The hosts found while the list is shown: a new search each time `search`
// changes, whether one still runs, and what clicking a host does for a user
// of that name (the join's answer, or null).
export function useCollabServerList(search: number, username: string | null) {
  const [state, setState] = useState<ServerListState>(emptyServerList);
  const [searching, setSearching] = useState(false);
  useEffect(() => {
    let live = true;
    setState(emptyServerList);
    setSearching(true);
    // The search answers after a minute; the hosts come as events meanwhile.
    void appInvoke("find_mdns_servers_command", {}, { suppressFailureMessage: true }).then(() => live && setSearching(false));
    return () => {
      live = false;
    };
  }, [search]);
  useAppEvent("found_collab_server", (event) => setState((current) => withFoundServer(current, event.payload)));
  const click = useCallback(
    (server: FoundCollabServer, options?: InvokeOptions): Promise<unknown> => {
      const outcome = clickServer(server, username);
      if ("usernameNeeded" in outcome) {
        setState((current) => ({ ...current, usernameNeeded: true }));
        return Promise.resolve(null);
      }
      return appInvoke("join_collaboration_server_command", outcome.join, options);
    },
    [username],
  );
  return { servers: state.servers, rows: serverRows(state), warning: warningText(state, username), searching, click };
}

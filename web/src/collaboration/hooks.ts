// The collaboration state pages show, kept current through the core's
// events: who takes part now, the users widget's rows, and the welcome
// page's list of hosts found on the network.
import { useCallback, useEffect, useMemo, useState } from "react";

import { appInvoke } from "../bridge/app_invoke";
import type { FoundCollabServer } from "../bridge/payloads";
import { useAppEvent } from "../chrome";
import { useCollaborationRole } from "../document_page/edit_mode/use_collaboration_role";
import { clickServer, emptyServerList, type ServerListState, serverRows, warningText, withFoundServer } from "./server_list";
import { type CollaborationUserRow, collaborationUserRows } from "./users";

// The user names taking part in the page's document's collaboration.
export function useCollaborationPresence(): string[] {
  const [names, setNames] = useState<string[]>([]);
  useEffect(() => {
    let live = true;
    void appInvoke<string[] | null>("get_active_collaboration_usernames_command", {}, { suppressFailureMessage: true }).then(
      (answer) => live && setNames(Array.isArray(answer) ? answer : []),
    );
    return () => {
      live = false;
    };
  }, []);
  useAppEvent("CollaborationPresenceChange", (event) => setNames(event.payload));
  return names;
}

// The users widget's rows for the show's per-user settings map.
export function useCollaborationUserRows(usersByName: unknown): CollaborationUserRow[] {
  const role = useCollaborationRole();
  const presence = useCollaborationPresence();
  return useMemo(() => collaborationUserRows(usersByName, role, presence), [usersByName, role, presence]);
}

// The hosts found while the list is `shown` (a new search each time it is
// shown), and what clicking one does for a user of that name.
export function useCollabServerList(shown: boolean, username: string | null) {
  const [state, setState] = useState<ServerListState>(emptyServerList);
  useEffect(() => {
    if (!shown) return;
    setState(emptyServerList);
    // The search answers after a minute; the hosts come as events meanwhile.
    void appInvoke("find_mdns_servers_command", {}, { suppressFailureMessage: true });
  }, [shown]);
  useAppEvent("found_collab_server", (event) => setState((current) => withFoundServer(current, event.payload)), {
    enabled: shown,
  });
  const click = useCallback(
    (server: FoundCollabServer) => {
      const outcome = clickServer(server, username);
      if ("usernameNeeded" in outcome) {
        setState((current) => ({ ...current, usernameNeeded: true }));
        return;
      }
      void appInvoke("join_collaboration_server_command", outcome.join);
    },
    [username],
  );
  return { servers: state.servers, rows: serverRows(state), warning: warningText(state, username), click };
}

// The welcome page's list of collaboration hosts found on the network:
// every "found_collab_server" while the list is shown (repeats kept, as the
// network reports them), a new search each time it is shown, and what a
// click on a host does. React-free; `use_collab_server_list.ts` holds it in
// a page.
import type { FoundCollabServer } from "../bridge/payloads";

export const NO_SERVERS_TEXT = "No collaboration servers found";
export const USERNAME_NEEDED_TEXT = "Enter a username before joining a collaboration session.";

export interface ServerListState {
  servers: FoundCollabServer[];
  usernameNeeded: boolean;
}

export const emptyServerList: ServerListState = { servers: [], usernameNeeded: false };

export function withFoundServer(state: ServerListState, found: FoundCollabServer): ServerListState {
  return { ...state, servers: [...state.servers, found] };
}

// The rows the list shows: one per host, or the single empty-list row.
export function serverRows(state: ServerListState): string[] {
  return state.servers.length === 0 ? [NO_SERVERS_TEXT] : state.servers.map((server) => server.name);
}

// What a click on a host leads to: joining it, or (without a user name)
// the warning, shown for as long as there is no name.
export type ServerClick = { join: { address: string; port: number } } | { usernameNeeded: true };

export function clickServer(server: FoundCollabServer, username: string | null): ServerClick {
  if (!username || username.trim() === "") return { usernameNeeded: true };
  return { join: { address: server.ip, port: server.port } };
}

export function warningText(state: ServerListState, username: string | null): string | null {
  return state.usernameNeeded && (!username || username.trim() === "") ? USERNAME_NEEDED_TEXT : null;
}

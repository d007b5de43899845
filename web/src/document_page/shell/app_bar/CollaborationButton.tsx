// The app bar's collaboration panel: the name this computer collaborates
// under, hosting the show on the local network (saving it first when it
// has no file yet) or leaving the collaboration, where others find it, and
// the show's users with their state.
import { useEffect, useState } from "react";

import { appInvoke } from "../../../bridge/app_invoke";
import { CollaborationUsersList } from "../../../collaboration/CollaborationUsersList";
import { useCollaborationClientCount, useHostingAddress } from "../../../collaboration/hooks";
import { useCollaborationRole } from "../../../collaboration/use_collaboration_role";
import { useReplica, useShow, useUsername } from "../../hooks";
import type { PageActions } from "../../slots";
import { Popover } from "./Popover";

function PeopleIcon({ size = 18 }: { size?: number }) {
  return (
    <svg className="icon" width={size} height={size} viewBox="0 0 24 24" fill="none" stroke="currentColor" strokeWidth={2} strokeLinecap="round" aria-hidden="true">
      <circle cx="9" cy="8" r="3.5" />
      <path d="M2.5 20c0-3.6 2.9-6 6.5-6s6.5 2.4 6.5 6" />
      <path d="M16 4.8a3.5 3.5 0 0 1 0 6.4M18.5 14.4c1.9.8 3 2.8 3 5.6" />
    </svg>
  );
}

export function hostingPort(address: string | null): string | null {
  const port = address?.split(":").pop();
  return port && /^\d+$/.test(port) ? port : null;
}

function clientsText(count: number): string {
  return count === 1 ? "1 client connected" : `${count} clients connected`;
}

// The name field: the cached user name, changed when the field is left.
function NameField({ disabled }: { disabled: boolean }) {
  const replica = useReplica();
  const username = useUsername();
  const [draft, setDraft] = useState(username ?? "");
  useEffect(() => setDraft(username ?? ""), [username]);
  const commit = () => {
    if (draft.trim() !== (username ?? "")) void replica.setUsername(draft);
  };
  return (
    <label className="collaboration-name-field">
      Your Name
      <input
        value={draft}
        disabled={disabled}
        placeholder="Enter a name others will see"
        onChange={(event) => setDraft(event.target.value)}
        onBlur={commit}
        onKeyDown={(event) => event.key === "Enter" && (event.target as HTMLInputElement).blur()}
      />
    </label>
  );
}

function StateText({ role }: { role: "none" | "host" | "client" }) {
  const port = hostingPort(useHostingAddress());
  const clients = useCollaborationClientCount();
  if (role === "client") return <p className="collaboration-panel-state">Joined a show another computer hosts.</p>;
  if (role === "host") {
    return (
      <p className="collaboration-panel-state">
        Hosting on port <span className="collaboration-panel-address">{port ?? "…"}</span>, {clientsText(clients)}. Others
        join from their welcome window with Join a Collaboration.
      </p>
    );
  }
  return (
    <p className="collaboration-panel-state">
      Host this show to let stage managers on this network join and edit it with you.
    </p>
  );
}

function ShowUsers() {
  return <CollaborationUsersList users={useShow((show) => show.userSettingsByUsername)} />;
}

export function CollaborationButton({ actions }: { actions: PageActions }) {
  const role = useCollaborationRole();
  const username = useUsername();
  const [busy, setBusy] = useState(false);
  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    await work();
    setBusy(false);
  };
  const host = () => run(() => actions.save("save_and_start_collaboration_server_command"));
  const stop = () => run(() => appInvoke("stop_collaboration_server_command"));
  return (
    <Popover
      title="Collaboration"
      className="collaboration-popover"
      label={
        <span className="collaboration-bar-icon" data-role={role}>
          <PeopleIcon />
        </span>
      }
    >
      {() => (
        <div className="collaboration-panel" data-role={role}>
          <h3>Collaboration</h3>
          <StateText role={role} />
          <NameField disabled={role !== "none" || busy} />
          <div className="collaboration-panel-actions">
            {role === "none" ? (
              <button type="button" className="collaboration-panel-button" disabled={busy || !username} onClick={() => void host()}>
                Host this Show
              </button>
            ) : (
              <button type="button" className="collaboration-panel-button" data-kind="stop" disabled={busy} onClick={() => void stop()}>
                {role === "host" ? "Stop Hosting" : "Leave Collaboration"}
              </button>
            )}
          </div>
          <ShowUsers />
        </div>
      )}
    </Popover>
  );
}

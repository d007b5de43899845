// The show's users, each with whether they take part in the collaboration
// now and in which mode: the rows of the users widget (performance mode's
// widgets) and of the app bar's collaboration panel.
import type { ReactNode } from "react";

import { useCollaborationUserRows } from "./hooks";
import type { CollaborationUserRow } from "./users";
import "./collaboration.css";

// The two mode icons, drawn like the page's other line icons.
function ModeIcon({ row }: { row: CollaborationUserRow }): ReactNode {
  return (
    <svg className="collaboration-mode" data-color={row.modeColor} width={18} height={18} viewBox="0 0 24 24" role="img">
      <title>{row.modeLabel}</title>
      {row.mode === "performance" ? (
        <path d="M8 5v14l11-7z" fill="currentColor" />
      ) : (
        <path d="M4 20h4L19 9l-4-4L4 16zM13.5 6.5l4 4" fill="none" stroke="currentColor" strokeWidth={2} strokeLinejoin="round" />
      )}
    </svg>
  );
}

export function CollaborationUserRows({ rows }: { rows: readonly CollaborationUserRow[] }) {
  return (
    <ul className="collaboration-users" aria-label="Collaboration Users">
      {rows.map((row) => (
        <li key={row.username} className="collaboration-user" data-status={row.state}>
          <span className="collaboration-dot" data-color={row.dot} aria-hidden="true" />
          <span className="collaboration-user-text">
            <span className="collaboration-user-name">{row.username}</span>
            <span className="collaboration-user-status">{row.status}</span>
          </span>
          <ModeIcon row={row} />
        </li>
      ))}
    </ul>
  );
}

// The caption and the rows for the open show's users (its settings by user name).
export function CollaborationUsersList({ users }: { users: unknown }) {
  const rows = useCollaborationUserRows(users);
  return (
    <div className="collaboration-users-list">
      <span className="collaboration-caption">Collaboration Users</span>
      <CollaborationUserRows rows={rows} />
    </div>
  );
}

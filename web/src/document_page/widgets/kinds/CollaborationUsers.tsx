// The show's users (every name with settings in the show) with whether each
// is online in the collaboration and in which mode.
import { useEffect, useMemo, useState } from "react";

import { appInvoke } from "../../../bridge/app_invoke";
import { useAppEvent } from "../../../chrome";
import { DEFAULT_USER_KEY } from "../../../replica/constants";
import { isObject } from "../../../replica/json";
import { useShow } from "../../hooks";
import { useCollaborationRole } from "../../edit_mode/use_collaboration_role";
import { EditModeIcon, PerformanceIcon } from "../icons";

type Status = "disabled" | "online" | "editing" | "offline";

const STATUS_TEXT: Record<Status, string> = {
  disabled: "Collaboration disabled",
  online: "Online",
  editing: "Online, Editing",
  offline: "Offline",
};

function useActiveNames(): readonly string[] {
  const [names, setNames] = useState<readonly string[]>([]);
  useEffect(() => {
    let live = true;
    void appInvoke<unknown>("get_active_collaboration_usernames_command", {}, { suppressFailureMessage: true }).then((answer) => {
      if (live && Array.isArray(answer)) setNames(answer.filter((name): name is string => typeof name === "string"));
    });
    return () => {
      live = false;
    };
  }, []);
  useAppEvent("CollaborationPresenceChange", (event) => {
    if (Array.isArray(event.payload)) setNames(event.payload.filter((name): name is string => typeof name === "string"));
  });
  return names;
}

export function CollaborationUsers() {
  const role = useCollaborationRole();
  const active = useActiveNames();
  const users = useShow((show) => show.userSettingsByUsername);
  const rows = useMemo(() => {
    const collator = new Intl.Collator();
    return Object.keys(users)
      .filter((name) => name !== DEFAULT_USER_KEY)
      .sort(collator.compare)
      .map((name) => {
        const entry = users[name];
        const performing = isObject(entry) && isObject(entry.viewSettings) && entry.viewSettings.showViewMode === "performanceMode";
        const status: Status = role === "none" ? "disabled" : !active.includes(name) ? "offline" : performing ? "online" : "editing";
        return { name, performing, status };
      });
  }, [users, active, role]);
  return (
    <div className="widget-collaboration">
      <span className="widget-caption">Collaboration Users</span>
      <ul className="widget-collaboration-rows">
        {rows.map(({ name, performing, status }) => (
          <li key={name} className="widget-collaboration-row" data-status={status}>
            <span className="collaboration-dot" aria-hidden="true" />
            <span className="collaboration-name">
              <span>{name}</span>
              <span className="collaboration-status">{STATUS_TEXT[status]}</span>
            </span>
            <span className="collaboration-mode" title={performing ? "Performance mode" : "Edit mode"}>
              {performing ? <PerformanceIcon size={18} title="Performance mode" /> : <EditModeIcon size={18} title="Edit mode" />}
            </span>
          </li>
        ))}
      </ul>
    </div>
  );
}

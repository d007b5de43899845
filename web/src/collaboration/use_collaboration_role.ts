// The document's collaboration role ("none", "host" or "client"), kept current.
import { useEffect, useState } from "react";

import { appInvoke } from "../bridge/app_invoke";
import type { CollaborationRole } from "../bridge/payloads";
import { useAppEvent } from "../chrome";

export function useCollaborationRole(): CollaborationRole {
  const [role, setRole] = useState<CollaborationRole>("none");
  useEffect(() => {
    let live = true;
    void appInvoke<CollaborationRole>("get_collaboration_role_command", {}, { suppressFailureMessage: true }).then(
      (answer) => live && (answer === "host" || answer === "client" || answer === "none") && setRole(answer),
    );
    return () => {
      live = false;
    };
  }, []);
  useAppEvent("CollaborationRoleChange", (event) => setRole(event.payload));
  return role;
}

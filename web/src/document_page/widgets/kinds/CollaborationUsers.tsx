// The show's users (every name with settings in the show) with whether each
// is online in the collaboration and in which mode: the app bar panel's rows
// under the widget's caption.
import { CollaborationUserRows } from "../../../collaboration/CollaborationUsersList";
import { useCollaborationUserRows } from "../../../collaboration/hooks";
import { useShow } from "../../hooks";

export function CollaborationUsers() {
  const users = useShow((show) => show.userSettingsByUsername);
  const rows = useCollaborationUserRows(users);
  return (
    <div className="widget-collaboration">
      <span className="widget-caption">Collaboration Users</span>
      <CollaborationUserRows rows={rows} />
    </div>
  );
}

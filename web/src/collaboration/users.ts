// The collaboration users widget's rows: every user the show has settings
// for, with whether they take part now and whether they are in performance
// mode. React-free; the widget draws these rows.
import type { CollaborationRole } from "../bridge/payloads";
import { DEFAULT_USER_KEY } from "../replica/constants";
import { isObject } from "../replica/json";

export type StatusColor = "grey" | "success" | "warning" | "error";

// Where a user stands, as styles and tests address a row.
export type CollaborationUserState = "disabled" | "online" | "editing" | "offline";

export interface CollaborationUserRow {
  username: string;
  state: CollaborationUserState;
  dot: StatusColor;
  status: "Collaboration disabled" | "Online" | "Online, Editing" | "Offline";
  mode: "performance" | "edit";
  modeLabel: "Performance mode" | "Edit mode";
  modeColor: StatusColor;
}

function inPerformanceMode(settings: unknown): boolean {
  if (!isObject(settings) || !isObject(settings.viewSettings)) return false;
  return settings.viewSettings.showViewMode === "performanceMode";
}

// `users` is the show's "userSettingsByUsername"; `compare` orders names as
// the locale does.
export function collaborationUserRows(
  users: unknown,
  role: CollaborationRole,
  presence: readonly string[],
  compare: (a: string, b: string) => number = (a, b) => a.localeCompare(b),
): CollaborationUserRow[] {
  const entries = isObject(users) ? users : {};
  const present = new Set(presence);
  return Object.keys(entries)
    .filter((name) => name !== DEFAULT_USER_KEY)
    .sort(compare)
    .map((username) => {
      const performing = inPerformanceMode(entries[username]);
      const mode = performing ? "performance" : "edit";
      const modeLabel = performing ? "Performance mode" : "Edit mode";
      if (role === "none") {
        return { username, state: "disabled", dot: "grey", status: "Collaboration disabled", mode, modeLabel, modeColor: "grey" };
      }
      if (!present.has(username)) {
        return { username, state: "offline", dot: "error", status: "Offline", mode, modeLabel, modeColor: "error" };
      }
      return performing
        ? { username, state: "online", dot: "success", status: "Online", mode, modeLabel, modeColor: "success" }
        : { username, state: "editing", dot: "success", status: "Online, Editing", mode, modeLabel, modeColor: "warning" };
    });
}

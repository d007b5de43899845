import { describe, expect, it } from "vitest";

import { activeUserKey, lookupViewMode } from "./user_settings";

const show = {
  root: { defaultUsername: "Stage Manager" },
  userSettingsByUsername: {
    __default__: { viewSettings: { showViewMode: "performanceMode" } },
    "Stage Manager": { viewSettings: { showViewMode: "editMode" } },
    Alice: { viewSettings: { showViewMode: "customizeViewMode" } },
  },
};

describe("the view mode a page reads", () => {
  it.each([
    ["a named user", "Alice", "customizeViewMode"],
    ["a user without settings: the default user's", "Bob", "editMode"],
    // Without a name the page writes as the default user, so it reads as it too.
    ["no user name", null, "editMode"],
  ])("%s", (_, username, mode) => {
    expect(lookupViewMode(show, username)).toBe(mode);
  });

  it("reads and writes the same entry without a user name", () => {
    expect(activeUserKey(null, show)).toBe("Stage Manager");
    const edited = structuredClone(show);
    edited.userSettingsByUsername["Stage Manager"].viewSettings.showViewMode = "performanceMode";
    expect(lookupViewMode(edited, null)).toBe("performanceMode");
  });
});

import { describe, expect, it } from "vitest";

import { collaborationUserRows } from "./users";

const performing = { viewSettings: { showViewMode: "performanceMode" } };
const editing = { viewSettings: { showViewMode: "editMode" } };
const users = { __default__: editing, zoe: performing, Ann: editing, bea: {} };

describe("collaboration users", () => {
  it("lists the show's users but the default entry, in the locale's order", () => {
    expect(collaborationUserRows(users, "host", []).map((row) => row.username)).toEqual(["Ann", "bea", "zoe"]);
  });

  it.each([
    ["none", ["Ann", "zoe"], "Ann", ["disabled", "grey", "Collaboration disabled", "edit", "grey"]],
    ["host", ["Ann"], "Ann", ["editing", "success", "Online, Editing", "edit", "warning"]],
    ["client", ["zoe"], "zoe", ["online", "success", "Online", "performance", "success"]],
    ["host", ["zoe"], "bea", ["offline", "error", "Offline", "edit", "error"]],
    ["client", [], "zoe", ["offline", "error", "Offline", "performance", "error"]],
  ] as const)("role %s, present %j: %s shows %j", (role, presence, name, [state, dot, status, mode, modeColor]) => {
    const row = collaborationUserRows(users, role, presence).find((r) => r.username === name);
    expect(row).toMatchObject({ state, dot, status, mode, modeColor });
    expect(row?.modeLabel).toBe(mode === "performance" ? "Performance mode" : "Edit mode");
  });

  it("reads a show without user settings as no users", () => {
    expect(collaborationUserRows(undefined, "host", ["zoe"])).toEqual([]);
  });
});

import { describe, expect, it } from "vitest";

import {
  NO_SERVERS_TEXT,
  USERNAME_NEEDED_TEXT,
  clickServer,
  emptyServerList,
  serverRows,
  warningText,
  withFoundServer,
} from "./server_list";

const stage = { name: "stage-left.local", ip: "10.0.0.2", port: 41234 };

describe("collaboration server list", () => {
  it("shows one row per report, repeats included, or the empty-list row", () => {
    expect(serverRows(emptyServerList)).toEqual([NO_SERVERS_TEXT]);
    const twice = withFoundServer(withFoundServer(emptyServerList, stage), stage);
    expect(serverRows(twice)).toEqual(["stage-left.local", "stage-left.local"]);
  });

  it("joins the clicked host with a user name, and warns without one while none is set", () => {
    expect(clickServer(stage, "Zoe")).toEqual({ join: { address: "10.0.0.2", port: 41234 } });
    for (const missing of [null, "", "   "]) expect(clickServer(stage, missing)).toEqual({ usernameNeeded: true });
    const warned = { ...emptyServerList, usernameNeeded: true };
    expect(warningText(warned, null)).toBe(USERNAME_NEEDED_TEXT);
    expect(warningText(warned, "Zoe")).toBeNull();
    expect(warningText(emptyServerList, null)).toBeNull();
  });
});

import { describe, expect, it } from "vitest";

import { canMerge, destinationExists, droppedShowPath, initialMergeState, type IncomingShow } from "./merge_choices";

describe("the merge dialog's rules", () => {
  const current = [
    { id: "a", name: "Desk", ipAddress: "10.0.0.1", port: 8000 },
    { id: "b", name: "Loose", ipAddress: null, port: null },
  ];
  it.each([
    [{ ipAddress: "10.0.0.1", port: 8000 }, true],
    [{ ipAddress: "10.0.0.1", port: 8001 }, false],
    [{ ipAddress: "10.0.0.1" }, false],
    // An absent address equals only an absent one, whether null or missing.
    [{}, true],
    [{ ipAddress: null, port: null }, true],
    [{ port: 8000 }, false],
  ])("a destination %j conflicts: %s", (address, exists) => {
    expect(destinationExists(current, { id: "x", name: "In", ...address })).toBe(exists);
  });

  const incoming: IncomingShow = {
    cues: [],
    cueCategories: [{ id: "c1", fullName: "Lighting" }],
    settings: { timers: [{ id: "t1", name: "Show" }], networkDestinations: [] },
  };

  it("a loaded show chooses every timer and destination but no category", () => {
    const state = initialMergeState(incoming);
    expect(state).toMatchObject({
      categoryIds: [],
      categoryOptions: { c1: "favorIncoming" },
      timerIds: ["t1"],
      timerOptions: { t1: "replace" },
      warningIgnores: false,
      displaySettings: false,
    });
  });

  it.each([
    [{}, true],
    [{ timerIds: [] }, false],
    [{ timerIds: [], displaySettings: true }, true],
    [{ timerIds: [], warningIgnores: true }, true],
    [{ timerIds: [], categoryIds: ["c1"] }, true],
  ])("with %j the merge is offered: %s", (change, offered) => {
    expect(canMerge({ ...initialMergeState(incoming), ...change })).toBe(offered);
  });

  it("nothing is merged before a show is loaded", () => {
    expect(canMerge(undefined)).toBe(false);
  });
});

describe("a file dropped on the merge dialog", () => {
  it.each([
    ["file:///home/sm/Shows/Tempest.shw", "/home/sm/Shows/Tempest.shw"],
    ["file:///home/sm/Old%20Tour.SHW\r\nfile:///home/sm/other.shw", "/home/sm/Old Tour.SHW"],
    ["# dragged from the file manager\nfile:///tmp/a.shw", "/tmp/a.shw"],
    ["file:///home/sm/script.pdf\nfile:///home/sm/b.shw", undefined],
    ["https://example.org/show.shw", undefined],
    ["", undefined],
  ])("%j gives %j", (uriList, path) => {
    expect(droppedShowPath(uriList)).toBe(path);
  });
});

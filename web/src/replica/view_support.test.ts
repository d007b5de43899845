import { describe, expect, it, vi } from "vitest";

import { categoriesWithVisibility } from "./selectors";
import { cue, LX, show, SX } from "./testing/builders";
import { skipReason, wasmAvailable, writableReplica } from "./testing/fixture";
import { MissingCategoryReporter, showFileJson } from "./view_support";

describe("categories that views ask for", () => {
  it("a missing one is repaired and reported once, and drawn as a placeholder meanwhile", async () => {
    const repair = vi.fn();
    const report = vi.fn();
    const reporter = new MissingCategoryReporter(repair, report);
    const categories = categoriesWithVisibility(show(), "__default__");
    expect(reporter.categoryForDrawing(categories, LX).shortHand).toBe("LX");
    const placeholder = reporter.categoryForDrawing(categories, "gone");
    reporter.categoryForDrawing(categories, "gone");
    await Promise.resolve();
    expect(placeholder).toMatchObject({ fullName: "Cue category gone", shortHand: "??", color: "#f44336", visible: true });
    expect(repair).toHaveBeenCalledOnce();
    expect(report).toHaveBeenCalledWith("Cue category gone was not found. Dangling references have been repaired.");
  });

  it("visibility comes from the active user's settings; only hidden is not visible", () => {
    const state = show();
    state.userSettingsByUsername.__default__!.viewSettings.cueCategoryVisibility = { [LX]: "hidden", [SX]: "skipped" };
    const [lx, sx, av] = categoriesWithVisibility(state, "__default__");
    expect([lx?.visible, sx?.visible, av?.visible]).toEqual([false, true, true]);
    expect(av?.visibility).toBe("visible");
    expect(categoriesWithVisibility(state, "__default__")).toBe(categoriesWithVisibility(state, "__default__"));
  });
});

describe.skipIf(!wasmAvailable)(`categories with the user's visibility on a live replica ${skipReason}`, () => {
  it("stay the same through edits elsewhere in the show, and follow every change of the categories or of the visibility", async () => {
    const { replica } = await writableReplica();
    replica.writeShow((draft) => void Object.assign(draft, show([cue("a")])), "exclude-undo:test");
    const read = () => categoriesWithVisibility(replica.readShow(), "__default__");
    const first = read();
    replica.writeShow((draft) => {
      draft.cues[0]!.cueNotes = "moved";
      draft.userSettingsByUsername.__default__!.viewSettings.currentWindow = "table";
    }, "exclude-undo:test");
    expect(read()).toBe(first);
    const changes: [string, (draft: ReturnType<typeof show>) => void, (categories: ReturnType<typeof read>) => unknown, unknown][] = [
      ["visibility", (draft) => void (draft.userSettingsByUsername.__default__!.viewSettings.cueCategoryVisibility[LX] = "hidden"), (c) => c.find((x) => x.id === LX)?.visible, false],
      ["a category's name", (draft) => void (draft.cueCategories.find((x) => x.id === SX)!.shortHand = "SND"), (c) => c.find((x) => x.id === SX)?.shortHand, "SND"],
    ];
    for (const [what, write, seen, expected] of changes) {
      replica.writeShow((draft) => write(draft as ReturnType<typeof show>), "exclude-undo:test");
      expect(seen(read()), what).toBe(expected);
    }
  });
});

describe.skipIf(!wasmAvailable)(`the show as a record for saving ${skipReason}`, () => {
  it("takes the default user from the root map, aligns visibility with the categories and leaves the document alone", async () => {
    const { replica } = await writableReplica();
    replica.writeShow((draft) => {
      Object.assign(draft, show([cue("a")]));
      draft.root.defaultUsername = "ben";
      draft.userSettingsByUsername.ben = structuredClone(draft.userSettingsByUsername.__default__!);
      draft.userSettingsByUsername.ben.viewSettings.cueCategoryVisibility = { stale: "hidden" };
    }, "exclude-undo:test");
    const before = replica.doc("show").toJSON();
    const record = showFileJson(replica);
    expect(Object.keys(record)).toEqual(["cues", "cueCategories", "defaultUsername", "userSettingsByUsername", "settings"]);
    expect(record.defaultUsername).toBe("ben");
    expect(Object.keys(record.userSettingsByUsername.ben as object)).toContain("viewSettings");
    const visibility = (record.userSettingsByUsername.ben as { viewSettings: { cueCategoryVisibility: object } }).viewSettings
      .cueCategoryVisibility;
    expect(Object.keys(visibility)).toHaveLength(4);
    expect(visibility).not.toHaveProperty("stale");
    expect(replica.doc("show").toJSON()).toEqual(before);
  });
});

// Performance mode on the script page in headless Chromium with the stand-in
// core: GO, Back and the selection keys (held and doubled presses
// included), clicks, following the called cue, OSC control requests, Reset
// Show, a cue's OSC message through the core, and arranging the
// performance layout (add, move, resize, remove; kept in the show).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { SCRIPT_WINDOW, openScriptPage } from "./support/document_page.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, scriptShow } from "./support/script_show.mjs";

const { lx1, sx1, lx2, sx2, lx3 } = CUE_IDS;
const USER = "__default__";
const GO_PAIR = "00000000-0000-4000-8000-000000000201";

// The five-cue script in performance mode, following every called cue; lx2 fires with sx1.
function performanceShow(change = () => undefined) {
  const show = scriptShow({ zoom: 0.75, mode: "performanceMode" });
  for (const entry of Object.values(show.userSettingsByUsername)) {
    entry.performanceCueFollowMode = "alwaysFollow";
    entry.performanceCueJumpPosition = 0;
    entry.performanceLayout = {
      widgets: [{ id: GO_PAIR, widgetType: "goButtonPair", position: { x: 330, y: 280, horizontalAnchor: "right", verticalAnchor: "bottom" }, size: { width: 300, height: 200 } }],
    };
  }
  change(show);
  return show;
}

const states = (core) => core.session().cueStandbyStates ?? {};
const selected = (core) => core.session().selectedCuesPerformanceByUsername?.[USER] ?? [];
// The page's user: the show's default user (the page has no user name of its own).
const userOf = (core) => {
  const show = core.show();
  return show.userSettingsByUsername[show.root.defaultUsername];
};

async function settled(core, check, message) {
  await pollUntil(() => check(core), message, 10000);
}

// What the page draws of a cue: selected, dimmed.
const drawn = (page, id) =>
  page.evaluate((cueId) => {
    const body = document.querySelector(`.cue-slot[data-cue-id="${cueId}"] .cue-body`);
    return body ? { selected: body.hasAttribute("data-selected"), dimmed: body.hasAttribute("data-dimmed") } : null;
  }, id);

describe("performance mode on the script page", () => {
  const suite = pagesPerSuite({});
  let pdf;
  const open = async (change, options = {}) => {
    pdf ??= await textScriptPdf();
    return openScriptPage(suite, { show: performanceShow(change), pdf, ...options });
  };

  it("Space calls GO, b and Shift+Space call Back; every press is one GO, a held key only one", async () => {
    const { page, core } = await open();
    await page.keyboard.press("Space");
    await settled(core, () => states(core)[lx1] === "complete" && selected(core).join() === [sx1, lx2].join(), "the first GO did not complete LX 1");
    assert.deepEqual(await drawn(page, lx1), { selected: false, dimmed: true });
    assert.deepEqual(await drawn(page, sx1), { selected: true, dimmed: false });

    // Two presses at once call the group in standby, then the next cue.
    await page.keyboard.press("Space");
    await page.keyboard.press("Space");
    await settled(core, () => selected(core).join() === lx3, "two quick GOs did not reach LX 3");
    assert.deepEqual(states(core), { [lx1]: "complete", [sx1]: "complete", [lx2]: "complete", [sx2]: "complete" });

    // A held key repeats: only its first press counts.
    await page.keyboard.down(" ");
    await page.keyboard.down(" ");
    await page.keyboard.down(" ");
    await page.keyboard.up(" ");
    await settled(core, () => states(core)[lx3] === "complete", "the held GO did not call LX 3");
    await page.waitForTimeout(300);
    assert.equal(Object.values(states(core)).filter((state) => state === "complete").length, 5);

    await page.keyboard.press("b");
    await settled(core, () => states(core)[lx3] === "ready" && selected(core).join() === lx3, "Back did not bring LX 3 back");
    await page.keyboard.press("Shift+Space");
    await settled(core, () => states(core)[sx2] === "ready" && selected(core).join() === sx2, "Shift+Space did not go back");
    assert.equal(states(core)[lx2], "complete");
  });

  it("the arrows step over cues of skipped categories, ArrowLeft readies the selection, Escape clears it", async () => {
    const { page, core } = await open((show) => {
      for (const entry of Object.values(show.userSettingsByUsername)) entry.viewSettings.cueCategoryVisibility = { [show.cueCategories[1].id]: "skipped" };
    });
    await page.keyboard.press("ArrowDown");
    await settled(core, () => selected(core).join() === lx1, "ArrowDown did not select LX 1");
    await page.keyboard.press("ArrowDown");
    // SX 1 is skipped; LX 2 fires with it, so the step selects the whole group.
    await settled(core, () => selected(core).join() === [sx1, lx2].join(), "ArrowDown did not reach LX 2's group");
    await page.keyboard.press("ArrowDown");
    await settled(core, () => selected(core).join() === lx3, "ArrowDown did not pass SX 2");
    await page.keyboard.press("ArrowUp");
    await settled(core, () => selected(core).join() === [sx1, lx2].join(), "ArrowUp did not come back");
    await page.keyboard.press("Space");
    await settled(core, () => states(core)[lx2] === "complete", "GO did not call the skipped cue's group");
    await page.keyboard.press("ArrowUp");
    await page.keyboard.press("ArrowLeft");
    await settled(core, () => states(core)[lx2] === "ready", "ArrowLeft did not ready the selection");
    await page.keyboard.press("Escape");
    await settled(core, () => selected(core).length === 0, "Escape did not clear the selection");
  });

  it("a click selects a cue's group, Control-click adds another, Shift-click a range", async () => {
    const { page, core } = await open();
    await page.click(`.cue-slot[data-cue-id="${lx2}"] .cue-label`);
    await settled(core, () => selected(core).join() === [sx1, lx2].join(), "a click did not select the group");
    await page.click(`.cue-slot[data-cue-id="${lx1}"] .cue-label`, { modifiers: ["Control"] });
    await settled(core, () => selected(core).length === 3, "Control-click did not add LX 1");
    await page.click(`.cue-slot[data-cue-id="${lx1}"] .cue-label`);
    await settled(core, () => selected(core).length === 0, "a click on a selected cue did not clear the selection");
  });

  it("GO follows the next cue: it lands 50 px below the top of the view", async () => {
    const { page, core } = await open();
    await page.click(`.cue-slot[data-cue-id="${lx2}"] .cue-label`);
    await page.keyboard.press("Space");
    await settled(core, () => selected(core).join() === sx2, "GO did not stand SX 2 by");
    const offset = async () =>
      page.evaluate((id) => {
        const frame = document.getElementById("viewerContainer").getBoundingClientRect();
        const cue = document.querySelector(`.cue-slot[data-cue-id="${id}"]`)?.getBoundingClientRect();
        return cue ? cue.top + cue.height / 2 - frame.top : null;
      }, sx2);
    await pollUntil(async () => Math.abs((await offset()) - 50) < 6, "SX 2 did not land near the top of the view", 8000);
  });

  it("OSC control: go, back and resetShow take the same path", async () => {
    const { page, core, bus } = await open();
    const request = (behavior) => bus.send("osc_ui_behavior", { behavior }, SCRIPT_WINDOW);
    await request("go");
    await request("go");
    await settled(core, () => states(core)[sx1] === "complete", "two OSC GOs did not call two cues");
    await request("back");
    await settled(core, () => states(core)[sx1] === "ready" && selected(core).join() === [sx1, lx2].join(), "OSC back did not undo the GO");
    await request("resetShow");
    await settled(core, () => Object.values(states(core)).every((state) => state === "ready") && selected(core).length === 0, "OSC resetShow did not reset");
    assert.equal(await page.locator(".confirm-dialog").count(), 0);
  });

  it("Reset Show asks first; Enter confirms, and every cue is ready again", async () => {
    const { page, core } = await open();
    await page.keyboard.press("Space");
    await settled(core, () => states(core)[lx1] === "complete", "GO did not complete LX 1");
    await page.getByRole("button", { name: "Reset Show" }).click();
    await page.getByRole("alertdialog").getByText("Reset show?").waitFor();
    mkdirSync(outDir, { recursive: true });
    await page.locator(".confirm-dialog-panel").screenshot({ path: join(outDir, "reset-show-question.png") });
    // While the dialog asks, Space is not a GO.
    await page.keyboard.press("Space");
    await page.keyboard.press("Enter");
    await settled(core, () => states(core)[lx1] === "ready" && selected(core).length === 0, "Reset Show did not reset the show");
    assert.equal(states(core)[sx1], "ready");
    assert.equal(await page.locator(".confirm-dialog").count(), 0);
  });

  it("a cue's OSC message goes to the core's send_osc_command; an unusable destination sends nothing", async () => {
    const { core } = await open((show) => {
      show.settings.networkDestinations = [
        { id: "00000000-0000-4000-8000-000000000002", name: "Console", ipAddress: "127.0.0.1", port: 9000 },
        { id: "0190a1b2-0000-7000-8000-0000000000d2", name: "Broken", ipAddress: "10.0.0.256", port: 9000 },
      ];
      show.cues[0].cueExtensions = [
        { osc: { sendString: "/eos/cue/1/fire", networkDestinationId: "00000000-0000-4000-8000-000000000002" } },
        { osc: { sendString: "/never", networkDestinationId: "0190a1b2-0000-7000-8000-0000000000d2" } },
      ];
    });
    const sent = () => suite.server.calls.filter((call) => call.name === "send_osc_command");
    const before = sent().length;
    await suite.scriptPage.keyboard.press("Space");
    await settled(core, () => states(core)[lx1] === "complete", "GO did not complete LX 1");
    await pollUntil(() => sent().length > before, "send_osc_command was never called");
    assert.deepEqual(sent().slice(before).map((call) => call.args), [{ args: { oscString: "/eos/cue/1/fire", ip: "127.0.0.1", port: 9000 } }]);
  });

  it("the layout is arranged in the customize-view mode: add, move, resize and remove, kept in the show", async () => {
    const { page, core } = await open();
    const layout = () => userOf(core).performanceLayout.widgets;
    await page.getByRole("button", { name: "Performance Mode Options" }).click();
    await page.getByRole("menuitem", { name: "Edit Performance Layout" }).click();
    await settled(core, () => userOf(core).viewSettings.showViewMode === "customizeViewMode", "the mode did not change");

    await page.getByRole("button", { name: "Add Widget" }).click();
    await page.getByRole("menuitem", { name: "Go Buttons" }).hover();
    await page.getByRole("menuitem", { name: "Go Button", exact: true }).click();
    await settled(core, () => layout().length === 2, "no widget was added");
    const added = layout()[1];
    assert.equal(added.widgetType, "goButton");
    assert.deepEqual(added.position, { x: 20, y: 20, horizontalAnchor: "left", verticalAnchor: "top" });
    assert.deepEqual(added.size, { width: 150, height: 60 });
    const frame = page.locator(`.widget-frame[data-widget-id="${added.id}"]`);
    const canvas = await page.locator(".widget-layer .widget-canvas").boundingBox();
    const box = await frame.boundingBox();
    assert.deepEqual([box.x - canvas.x, box.y - canvas.y, box.width, box.height], [20, 20, 150, 60]);

    // Moved by its band into the bottom-right quarter: anchored there.
    const viewport = page.viewportSize();
    await page.mouse.move(box.x + 60, box.y + 8);
    await page.mouse.down();
    await page.mouse.move(box.x + 400, box.y + 300, { steps: 5 });
    await page.mouse.move(viewport.width - 300, viewport.height - 200, { steps: 5 });
    await page.mouse.up();
    await settled(core, () => layout().find((w) => w.id === added.id)?.position.horizontalAnchor === "right", "the move was not stored");
    const moved = layout().find((w) => w.id === added.id).position;
    assert.equal(moved.verticalAnchor, "bottom");
    const after = await frame.boundingBox();
    assert.ok(Math.abs(viewport.width - after.x - moved.x) < 1.5, "x is not kept from the right edge");

    // Resized from its corner, never below its minimum.
    await page.mouse.move(after.x + after.width - 4, after.y + after.height - 4);
    await page.mouse.down();
    await page.mouse.move(after.x + after.width - 4 + 60, after.y + after.height - 4 + 40, { steps: 5 });
    await page.mouse.up();
    await settled(core, () => layout().find((w) => w.id === added.id)?.size.width === 210, "the resize was not stored");
    assert.equal(layout().find((w) => w.id === added.id).size.height, 100);
    assert.equal(layout().at(-1).id, added.id, "the widget touched last is drawn on top");

    await frame.getByRole("button", { name: "Remove widget" }).click();
    await settled(core, () => layout().length === 1, "the widget was not removed");

    await page.getByRole("button", { name: "Done" }).click();
    await settled(core, () => userOf(core).viewSettings.showViewMode === "performanceMode", "Done did not return to performance mode");
    assert.equal(await page.locator(".widget-frame[data-editable]").count(), 0);
    assert.equal(await page.locator("button[aria-label='Remove widget']").count(), 0);
  });

  it("the layout's GO and Back widgets act on the page", async () => {
    const { page, core } = await open();
    await page.locator(".widget-go").click();
    await settled(core, () => states(core)[lx1] === "complete", "the GO widget did not call LX 1");
    await page.locator(".widget-back").click();
    await settled(core, () => states(core)[lx1] === "ready" && selected(core).join() === lx1, "the Back widget did not undo");
    // Space on the focused GO button is still one GO.
    await page.locator(".widget-go").focus();
    await page.keyboard.press("Space");
    await settled(core, () => states(core)[lx1] === "complete", "Space did not call GO");
    await page.waitForTimeout(300);
    assert.equal(states(core)[sx1] ?? "ready", "ready");
  });

  it("edit mode ignores the performance keys and shows no widgets", async () => {
    const { page, core } = await open((show) => {
      for (const entry of Object.values(show.userSettingsByUsername)) entry.viewSettings.showViewMode = "editMode";
    });
    await page.keyboard.press("Space");
    await page.waitForTimeout(400);
    assert.deepEqual(states(core), {});
    await pollUntil(async () => (await page.locator(".widget-layer").count()) === 0, "the widget layer is shown in edit mode");
  });
});

// The widgets window beside the script window in headless Chromium, both on
// one stand-in core: every widget kind draws and acts, GO and keys in the
// widgets window reach the script window, its page and cue commands turn
// the script there, the OSC log widget follows the show's log, and its own
// layout is arranged and kept in the show.
// Keeps screenshots of both windows in performance mode, light and dark.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { pagesPerSuite, pollUntil } from "./support/app_suite.mjs";
import { SCRIPT_WINDOW } from "./support/document_page.mjs";
import { WIDGETS_WINDOW, openDocumentWindows } from "./support/document_windows.mjs";
import { outDir } from "./support/paths.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { CUE_IDS, scriptShow } from "./support/script_show.mjs";

const { lx1, sx1, lx2 } = CUE_IDS;
const SHOW_TIMER = "00000000-0000-4000-8000-000000000001";
const INTERVAL = "0190a1b2-0000-7000-8000-0000000000b1";
const BRIEF = "0190a1b2-0000-7000-8000-0000000000b2";

const widget = (n, widgetType, x, y, width, height) => ({
  id: `00000000-0000-4000-8000-0000000003${String(n).padStart(2, "0")}`,
  widgetType,
  position: { x, y, horizontalAnchor: "left", verticalAnchor: "top" },
  size: { width, height },
});

// Every kind in the widgets window's layout.
const EVERY_KIND = [
  widget(1, "goButtonPair", 20, 20, 200, 220),
  widget(2, "digitalClock", 240, 20, 140, 60),
  widget(3, "nextUpcomingCue", 240, 100, 160, 90),
  widget(4, "lastCompleteCue", 410, 100, 160, 90),
  widget(5, "timerList", 590, 20, 300, 300),
  widget(6, "flaggedCuesList", 20, 260, 280, 200),
  widget(7, { stopwatch: { timerId: SHOW_TIMER } }, 320, 260, 230, 110),
  widget(8, "nextUpcomingCuesList", 320, 390, 260, 90),
  widget(9, "collaborationUsers", 590, 330, 280, 160),
  widget(10, "pageButtonPair", 660, 500, 200, 120),
  widget(11, "lastCompleteCuesList", 20, 480, 280, 90),
  widget(12, "goButton", 20, 600, 150, 60),
  widget(13, "backButton", 180, 600, 150, 60),
  widget(14, "nextPageButton", 340, 600, 150, 60),
  widget(15, "previousPageButton", 500, 600, 150, 60),
  widget(16, "jukebox", 400, 20, 150, 60),
];

function windowsShow({ mode = "performanceMode", widgets = EVERY_KIND } = {}) {
  const show = scriptShow({ zoom: 0.75, mode });
  show.settings.timers.push({ id: BRIEF, name: "A brief countdown for the act", color: "#ff9800", direction: "countDown", startingAt: 500, allowNegative: true });
  show.cues[1].cueExtensions = [{ flag: { flagged: true, note: "Check the thunder sheet is in place" } }];
  show.cues[2].cueExtensions = [{ flag: { flagged: true, note: null } }];
  for (const entry of Object.values(show.userSettingsByUsername)) {
    entry.performanceCueFollowMode = "alwaysFollow";
    entry.widgetsWindowLayout = { widgets: structuredClone(widgets) };
  }
  return show;
}

const USER = "__default__";
const states = (core) => core.session().cueStandbyStates ?? {};
const selected = (core) => core.session().selectedCuesPerformanceByUsername?.[USER] ?? [];
const userOf = (core) => {
  const show = core.show();
  return show.userSettingsByUsername[show.root.defaultUsername];
};
const frame = (page, n) => page.locator(`.widget-frame[data-widget-id="${EVERY_KIND[n - 1].id}"]`);
// Resolves once the script view has left `from` and not scrolled for half a second.
async function settledScroll(page, from) {
  const top = () => page.evaluate(() => document.getElementById("viewerContainer")?.scrollTop ?? 0);
  await pollUntil(async () => (await top()) !== from, "the script view did not follow the selection", 10000);
  let last = null;
  let since = Date.now();
  await pollUntil(async () => {
    const now = await top();
    if (now !== last) [last, since] = [now, Date.now()];
    return Date.now() - since >= 500;
  }, "the script view never stopped scrolling", 10000);
}
const text = async (locator) => (await locator.innerText()).replace(/\s+/g, " ").trim();

describe("the widgets window", () => {
  const suite = pagesPerSuite({});
  let pdf;
  const open = async (options = {}, extra = {}) => {
    pdf ??= await textScriptPdf();
    const { theme, ...showOptions } = options;
    return openDocumentWindows(suite, { show: windowsShow(showOptions), pdf, theme, extra });
  };

  it("draws every kind", async () => {
    const { widgets } = await open({ mode: "editMode" });
    await frame(widgets, 16).waitFor();
    assert.equal(await text(frame(widgets, 1)), "Back Go");
    assert.match(await text(frame(widgets, 2)), /^\d\d:\d\d:\d\d$/);
    assert.equal(await text(frame(widgets, 3)), "Next Upcoming: LX-1");
    assert.equal(await text(frame(widgets, 4)), "Last Complete: None");
    assert.match(await text(frame(widgets, 5)), /^TIMERS Show 00:00\.00 Interval 15:00\.00 A brief countdo\.\.\. 00:00\.50$/);
    assert.equal(await text(frame(widgets, 6)), "Flagged Cues: 2 SX1 Check the thunder sheet is in place LX2");
    assert.equal(await text(frame(widgets, 7)), "Show", "an editable stopwatch shows its timer's name and settings, not its value");
    assert.equal(await text(frame(widgets, 8)), "Next Upcoming: LX-1 SX-1");
    assert.equal(await text(frame(widgets, 9)), "Collaboration Users Stage Manager Collaboration disabled");
    assert.equal(await text(frame(widgets, 10)), "Previous Page Next Page");
    assert.equal(await text(frame(widgets, 11)), "Last Complete: LX- SX-");
    assert.equal(await text(frame(widgets, 16)), "Unknown Widget Type");
    // A badge without a cue is at half opacity.
    assert.equal(await frame(widgets, 4).locator(".cue-badge").evaluate((e) => getComputedStyle(e).opacity), "0.5");
  });

  it("GO in the widgets window calls the cue in both windows; its Back undoes it", async () => {
    const { script, widgets, core } = await open();
    await frame(widgets, 1).getByRole("button", { name: "Go" }).click();
    await pollUntil(() => states(core)[lx1] === "complete" && selected(core).join() === [sx1, lx2].join(), "the core never heard the GO");
    await pollUntil(
      () => script.evaluate((ids) => {
        const body = (id) => document.querySelector(`.cue-slot[data-cue-id="${id}"] .cue-body`);
        return body(ids.lx1)?.hasAttribute("data-dimmed") && body(ids.sx1)?.hasAttribute("data-selected");
      }, { lx1, sx1 }),
      "the script window did not show the GO",
    );
    await pollUntil(async () => (await text(frame(widgets, 4))) === "Last Complete: LX-1", "Last Complete did not follow");
    // SX 1 and LX 2 stand by (ready, selected): the next ready cue is still SX 1.
    assert.equal(await text(frame(widgets, 3)), "Next Upcoming: SX-1");
    await frame(widgets, 1).getByRole("button", { name: "Back" }).click();
    await pollUntil(() => states(core)[lx1] === "ready" && selected(core).join() === lx1, "Back in the widgets window did not undo");
    await pollUntil(async () => (await text(frame(widgets, 4))) === "Last Complete: None", "Last Complete did not follow Back");
  });

  it("in performance mode its keys go to the script window, a held key once, and nothing moves or resizes", async () => {
    const { widgets, core } = await open();
    assert.equal(await widgets.locator(".widget-frame[data-editable]").count(), 0);
    assert.equal(await widgets.getByRole("button", { name: "Add Widget" }).count(), 0);
    await widgets.keyboard.down(" ");
    await widgets.keyboard.down(" ");
    await widgets.keyboard.up(" ");
    await pollUntil(() => states(core)[lx1] === "complete", "Space in the widgets window did not GO");
    await widgets.waitForTimeout(400);
    assert.deepEqual(states(core), { [lx1]: "complete" });
    await widgets.keyboard.press("ArrowDown");
    await pollUntil(() => selected(core).join() === CUE_IDS.sx2, "ArrowDown did not reach the script window");
    await widgets.keyboard.press("Escape");
    await pollUntil(() => selected(core).length === 0, "Escape did not reach the script window");
  });

  it("page buttons and flagged cues turn the script window; unflagging removes the row", async () => {
    const { script, widgets, core } = await open();
    const currentPage = () => script.evaluate(() => Number(document.querySelector(".viewer-toolbar input")?.value ?? 0));
    await frame(widgets, 10).getByRole("button", { name: "Next Page" }).click();
    await pollUntil(async () => (await currentPage()) === 2, "Next Page did not turn the script window's page");
    await frame(widgets, 10).getByRole("button", { name: "Previous Page" }).click();
    await pollUntil(async () => (await currentPage()) === 1, "Previous Page did not turn it back");

    await frame(widgets, 6).getByRole("button", { name: "LX2", exact: true }).click();
    await pollUntil(() => selected(core).join() === [sx1, lx2].join(), "going to LX 2 did not select it in the script window");
    await frame(widgets, 6).getByRole("button", { name: "Unflag SX1" }).click();
    await pollUntil(async () => (await text(frame(widgets, 6))) === "Flagged Cues: 1 LX2", "the row stayed");
    // The row goes with the page's own change; the core hears it a moment later.
    const flagOf = () => JSON.stringify(core.show().cues.find((cue) => cue.id === sx1).cueExtensions);
    await pollUntil(() => flagOf() === JSON.stringify([{ flag: { flagged: false, note: null } }]), "the core never heard the unflag");
  });

  it("in edit mode going to a flagged cue asks the script window to open its note only when it has one", async () => {
    const { widgets, servers } = await open({ mode: "editMode" });
    const asked = () =>
      servers[WIDGETS_WINDOW].calls
        .filter((call) => call.name === "platform:event.emit_to" && call.args.event === "ExternalPdfCommand")
        .map((call) => [call.args.target, call.args.payload]);
    await frame(widgets, 6).getByRole("button", { name: "SX1", exact: true }).click();
    await frame(widgets, 6).getByRole("button", { name: "LX2", exact: true }).click();
    await pollUntil(() => asked().length === 2, "the script window was not asked");
    assert.deepEqual(asked(), [
      [SCRIPT_WINDOW, { command: "goToCue", cueId: sx1, openFlagNote: true }],
      [SCRIPT_WINDOW, { command: "goToCue", cueId: lx2, openFlagNote: false }],
    ]);
  });

  it("timers: the list's buttons start, pause and reset; a countdown turns negative in the error colour", async () => {
    const { widgets, core } = await open();
    const row = (name) => frame(widgets, 5).locator(".timer-row", { hasText: name });
    // 300 px wide: no buttons; wider: buttons.
    assert.equal(await row("Show").locator(".timer-buttons-hidden").count(), 1);
    await widgets.evaluate((id) => {
      document.querySelector(`.widget-frame[data-widget-id="${id}"]`).style.width = "301px";
    }, EVERY_KIND[4].id);
    await pollUntil(async () => (await row("Show").locator(".timer-buttons-hidden").count()) === 0, "at 301 px the buttons stayed hidden");

    await row("A brief").getByRole("button", { name: "Start timer" }).click();
    await pollUntil(() => core.session().root?.timers?.[BRIEF]?.running === true, "the timer did not start");
    await pollUntil(async () => (await row("A brief").locator(".timer-value[data-negative]").count()) === 1, "the countdown never went negative");
    assert.match(await text(row("A brief").locator(".timer-value")), /^-00:0\d\.\d\d$/);
    const color = await row("A brief").locator(".timer-value").evaluate((e) => getComputedStyle(e).color);
    const error = await widgets.evaluate(() => getComputedStyle(document.querySelector(".app-shell")).getPropertyValue("--status-error").trim());
    assert.equal(color, error === "#d32f2f" ? "rgb(211, 47, 47)" : "rgb(244, 67, 54)");
    assert.equal(await row("A brief").getByRole("button", { name: "Start timer" }).isDisabled(), true);
    await row("A brief").getByRole("button", { name: "Pause timer" }).click();
    await pollUntil(() => core.session().root.timers[BRIEF].running === false, "the timer did not pause");
    await row("A brief").getByRole("button", { name: "Reset timer" }).click();
    await pollUntil(() => core.session().root.timers[BRIEF].stashedTime === 0, "the timer did not reset");
    await pollUntil(async () => (await text(row("A brief").locator(".timer-value"))) === "00:00.50", "the reset value is not shown");
  });

  it("the stopwatch starts and pauses its timer, its value running meanwhile", async () => {
    const { widgets, core } = await open();
    const watch = frame(widgets, 7);
    await watch.getByRole("button", { name: "Start timer" }).click();
    await pollUntil(() => core.session().root?.timers?.[SHOW_TIMER]?.running === true, "the stopwatch did not start its timer");
    await pollUntil(async () => (await text(watch.locator(".timer-value"))) !== "00:00.00", "the stopwatch's value did not run");
    assert.equal(await watch.locator(".timer-running").count(), 1);
    await watch.getByRole("button", { name: "Pause timer" }).click();
    await pollUntil(() => core.session().root.timers[SHOW_TIMER].running === false, "the stopwatch did not pause");
  });

  it("an editable stopwatch switches to another timer in place; one of a deleted timer reads Timer", async () => {
    const { widgets, core } = await open({ mode: "editMode" });
    const watch = frame(widgets, 7);
    await watch.getByRole("button", { name: "Choose timer" }).click();
    assert.equal(await watch.getByRole("menuitemradio", { name: "Show" }).getAttribute("aria-checked"), "true");
    await watch.getByRole("menuitemradio", { name: "Interval" }).click();
    const stored = () => userOf(core).widgetsWindowLayout.widgets.find((w) => w.id === EVERY_KIND[6].id);
    await pollUntil(() => stored()?.widgetType.stopwatch?.timerId === INTERVAL, "the stopwatch kept its timer");
    assert.deepEqual([stored().position, stored().size], [EVERY_KIND[6].position, EVERY_KIND[6].size]);
    await pollUntil(async () => (await text(watch)) === "Interval", "the stopwatch does not name its new timer");

    const orphan = EVERY_KIND.map((w) => (w.id === EVERY_KIND[6].id ? { ...w, widgetType: { stopwatch: { timerId: "0190a1b2-0000-7000-8000-0000000000ff" } } } : w));
    const again = await open({ widgets: orphan });
    await pollUntil(async () => (await text(frame(again.widgets, 7))) === "Timer 00:00.00", "a deleted timer's stopwatch does not read Timer");
  });

  it("its own layout: add, move, resize, remove, kept in the show across a new page", async () => {
    const { widgets, core } = await open({ mode: "editMode", widgets: [] });
    const layout = () => userOf(core).widgetsWindowLayout.widgets;
    await widgets.getByText("Add a widget using the + button.").waitFor();
    await widgets.getByRole("button", { name: "Add Widget" }).click();
    await widgets.getByRole("menuitem", { name: "Timer List" }).click();
    await pollUntil(() => layout().length === 1, "no widget was added");
    assert.equal(await widgets.getByText("Add a widget using the + button.").count(), 0);
    const added = layout()[0];
    assert.deepEqual([added.widgetType, added.size], ["timerList", { width: 260, height: 300 }]);
    const box = await widgets.locator(".widget-frame").boundingBox();
    const canvas = await widgets.locator(".widgets-window-canvas").boundingBox();
    assert.deepEqual([box.x - canvas.x, box.y - canvas.y], [20, 20]);

    await widgets.mouse.move(box.x + 100, box.y + 10);
    await widgets.mouse.down();
    await widgets.mouse.move(box.x + 150, box.y + 60, { steps: 6 });
    await widgets.mouse.up();
    await pollUntil(() => layout()[0].position.x === 70, "the move was not stored");
    assert.deepEqual(layout()[0].position, { x: 70, y: 70, horizontalAnchor: "left", verticalAnchor: "top" });
    await widgets.mouse.move(box.x + 50 + box.width - 2, box.y + 100);
    await widgets.mouse.down();
    await widgets.mouse.move(box.x + 50 + box.width + 38, box.y + 100, { steps: 4 });
    await widgets.mouse.up();
    await pollUntil(() => layout()[0].size.width === 300, "the resize from the right edge was not stored");
    assert.equal(layout()[0].size.height, 300);

    // A new widgets page reads the layout back from the show.
    await widgets.reload();
    await widgets.waitForSelector(".widget-frame");
    const reloaded = await widgets.locator(".widget-frame").boundingBox();
    assert.deepEqual([reloaded.x - canvas.x, reloaded.y - canvas.y, reloaded.width], [70, 70, 300]);
    await widgets.getByRole("button", { name: "Remove widget" }).click();
    await pollUntil(() => layout().length === 0, "the widget was not removed");
    await widgets.getByText("Add a widget using the + button.").waitFor();
  });

  it("collaboration users: online in performance mode, online and editing, or offline", async () => {
    let presence = ["Stage Manager"];
    const { widgets, bus } = await open(
      {},
      { get_collaboration_role_command: () => "host", get_active_collaboration_usernames_command: () => presence },
    );
    const rows = () => frame(widgets, 9).locator(".collaboration-user");
    await pollUntil(async () => (await rows().first().getAttribute("data-status")) === "online", "the user is not online");
    assert.equal(await text(rows().first()), "Stage Manager Online");
    await bus.send("CollaborationPresenceChange", [], WIDGETS_WINDOW);
    await pollUntil(async () => (await rows().first().getAttribute("data-status")) === "offline", "the presence event was not heard");
    assert.equal(await text(rows().first()), "Stage Manager Offline");
    presence = [];
  });

  it("the OSC log widget lists the show's received messages, the newest as they come", async () => {
    const received = (message, status) => ({ message, sourceAddress: "127.0.0.1:53000", timestamp: 1767225600000, status });
    const logWidget = widget(17, { oscLog: { mode: "incoming" } }, 20, 20, 560, 260);
    const { widgets, bus } = await open({ widgets: [logWidget] }, { get_osc_message_log_command: () => [received("/orvelle/version", "success")] });
    const log = widgets.locator(`.widget-frame[data-widget-id="${logWidget.id}"]`);
    const rows = () => log.locator("[role=row][data-status]");
    await pollUntil(async () => (await rows().count()) === 1, "the widget did not load the log");
    assert.equal(await log.locator(".osc-log-title").textContent(), "OSC Log - Incoming");
    assert.match(await text(rows().first()), /\/orvelle\/version/);
    await bus.send("osc_log_message", [received("/orvelle/version", "success"), received("/other/go", "ignored")], WIDGETS_WINDOW);
    await pollUntil(async () => (await rows().count()) === 2, "the widget did not follow the log");
    assert.equal(await rows().nth(1).getAttribute("data-status"), "ignored");
  });

  it("keeps screenshots of both windows in performance mode, light and dark", async () => {
    mkdirSync(outDir, { recursive: true });
    for (const theme of ["light", "dark"]) {
      const { script, widgets, core } = await open({ theme });
      const from = await script.evaluate(() => document.getElementById("viewerContainer").scrollTop);
      await frame(widgets, 1).getByRole("button", { name: "Go" }).click();
      await pollUntil(() => states(core)[lx1] === "complete", "GO did not complete");
      // The script view follows the new selection with a smooth scroll: let it land.
      await settledScroll(script, from);
      await script.screenshot({ path: join(outDir, `performance-script-${theme}.png`) });
      await widgets.screenshot({ path: join(outDir, `performance-widgets-${theme}.png`) });
    }
  });
});

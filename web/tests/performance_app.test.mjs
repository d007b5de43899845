// Performance mode in the real application, with a show's script window and
// its widgets window open: GO pressed in the widgets window calls the cue in
// both windows and stands the next one by in the script window, the widgets
// window's Back undoes it, and Space in the script window is a GO the widgets
// window sees. Keeps screenshots of both windows in the light and dark themes,
// where every widget panel, the OSC log over the script too, stands on the
// palette's surface.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

const WIDGETS_PAGE = "/pages/widgets/index.html";
const LX1 = "0190a1b2-0000-7000-8000-000000000001";
// Fires with LX 1.
const SX15 = "0190a1b2-0000-7000-8000-000000000002";
const LX2 = "0190a1b2-0000-7000-8000-0000000000a2";
const LX3 = "0190a1b2-0000-7000-8000-0000000000a3";
const LIGHTING = "00000000-0000-4000-8000-000000000101";

const widget = (id, widgetType, x, y, width, height) => ({
  id: `00000000-0000-4000-8000-0000000004${id}`,
  widgetType,
  position: { x, y, horizontalAnchor: "left", verticalAnchor: "top" },
  size: { width, height },
});

// The fixture show on the generated five-page script with two more lighting
// cues, in performance mode, every category called, no OSC messages (their
// sending has tests of its own), and a widgets window to call it from.
async function performanceShow() {
  const file = await fixtureShow({ view: { showViewMode: "performanceMode", zoomLevel: 0.75, cueCategoryVisibility: {} } });
  const show = file.showFile;
  for (const cue of show.cues) cue.cueExtensions = cue.cueExtensions.filter((extension) => !("osc" in extension));
  const lighting = (id, cueNumber, page) => ({
    ...structuredClone(show.cues[0]),
    id,
    cueNumber,
    cueCategory: LIGHTING,
    cuePosition: { x: 72, y: 600, page },
    cueDestination: null,
    cueNotes: `Lighting state ${cueNumber}`,
    cueExtensions: [],
  });
  show.cues.push(lighting(LX2, "2", 2), lighting(LX3, "3", 3));
  for (const entry of Object.values(show.userSettingsByUsername)) {
    entry.viewSettings.documentWindowStates.Widgets = { x: 40, y: 40, width: 760, height: 560, isOpen: false };
    Object.assign(entry, { performanceCueFollowMode: "alwaysFollow", performanceCueJumpPosition: 0 });
    entry.widgetsWindowLayout = {
      widgets: [
        widget("01", "goButtonPair", 20, 20, 220, 240),
        widget("02", "digitalClock", 260, 20, 150, 60),
        widget("03", "lastCompleteCue", 260, 100, 200, 90),
        widget("04", "nextUpcomingCue", 260, 210, 200, 90),
        widget("05", "timerList", 480, 20, 260, 300),
        widget("06", "flaggedCuesList", 20, 290, 440, 200),
      ],
    };
  }
  return file;
}

// The widgets (by their content's class) whose panel is not painted with
// the palette's surface colour; the buttons paint their own fills.
function panelsOffSurface() {
  const probe = document.createElement("div");
  probe.style.background = "var(--background-paper)";
  document.querySelector(".app-shell").append(probe);
  const surface = getComputedStyle(probe).backgroundColor;
  probe.remove();
  return [...document.querySelectorAll(".widget-body > :not(button, .widget-pair)")]
    .filter((panel) => getComputedStyle(panel).backgroundColor !== surface)
    .map((panel) => `${panel.className}: ${getComputedStyle(panel).backgroundColor}`);
}

describe("performance mode in the application's script and widgets windows", () => {
  let app;
  const handles = {};
  const browser = () => app.browser;
  // Runs `fn` in the page of one window.
  const inWindow = async (name, fn, ...args) => {
    await browser().switchToWindow(handles[name]);
    return browser().execute(fn, ...args);
  };
  const drawn = (id) =>
    inWindow(
      "script",
      (cueId) => {
        const body = document.querySelector(`.cue-slot[data-cue-id="${cueId}"] .cue-body`);
        return body ? { selected: body.hasAttribute("data-selected"), dimmed: body.hasAttribute("data-dimmed") } : null;
      },
      id,
    );
  const scriptShows = async (expected, message) => {
    await pollUntil(async () => JSON.stringify(await Promise.all(Object.keys(expected).map(drawn))) === JSON.stringify(Object.values(expected)), message, 15000);
  };
  const caption = (id) =>
    inWindow("widgets", (widgetId) => document.querySelector(`.widget-frame[data-widget-id="${widgetId}"]`)?.innerText.replace(/\s+/g, " ").trim(), `00000000-0000-4000-8000-0000000004${id}`);
  const press = (name) => inWindow("widgets", (label) => [...document.querySelectorAll(".widget-frame button")].find((b) => b.textContent === label)?.click(), name);
  const state = (selected, dimmed) => ({ selected, dimmed });

  before(async () => {
    let script;
    ({ app, script } = await openShowInApp(await performanceShow(), { prefix: "performance" }));
    handles.script = script;
    const opened = await call(browser(), "open_widgets_window_command");
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    handles.widgets = await switchToPage(browser(), WIDGETS_PAGE, 15000);
    await pollUntil(async () => (await caption("03")) === "Last Complete: None", "the widgets window never drew its widgets", 20000);
  });

  after(async () => {
    await app?.stop();
  });

  it("GO in the widgets window calls LX 1 with SX 1.5 in both windows and stands LX 2 by; its Back undoes that", async () => {
    assert.equal(await caption("04"), "Next Upcoming: LX-1");
    await press("Go");
    await scriptShows({ [LX1]: state(false, true), [SX15]: state(false, true), [LX2]: state(true, false) }, "the script window did not show the GO");
    await pollUntil(async () => (await caption("03")) === "Last Complete: SX-1.5", "the widgets window did not see the cues complete");
    await pollUntil(async () => (await caption("04")) === "Next Upcoming: LX-2", "the widgets window did not see LX 2 next");

    await press("Back");
    await scriptShows({ [LX1]: state(true, false), [SX15]: state(true, false), [LX2]: state(false, false) }, "Back did not reach the script window");
    await pollUntil(async () => (await caption("03")) === "Last Complete: None", "the widgets window did not see Back");
  });

  it("Space in the script window calls the standby cues; the widgets window follows", async () => {
    await browser().switchToWindow(handles.script);
    await browser().keys(" ");
    await scriptShows({ [LX1]: state(false, true), [LX2]: state(true, false) }, "Space did not GO in the script window");
    await pollUntil(async () => (await caption("03")) === "Last Complete: SX-1.5", "the widgets window did not see Space's GO");
    await press("Go");
    await scriptShows({ [LX2]: state(false, true), [LX3]: state(true, false) }, "the second GO did not reach LX 3");
    await pollUntil(async () => (await caption("03")) === "Last Complete: LX-2", "the widgets window did not see the second GO");
  });

  it("keeps screenshots of both windows in performance mode, light and dark, every widget panel on the palette's surface", async () => {
    mkdirSync(outDir, { recursive: true });
    await pollUntil(() => inWindow("script", () => document.querySelector(".widget-layer .osc-log") !== null), "the script window shows no OSC log widget");
    for (const theme of ["light", "dark"]) {
      assert.equal((await call(browser(), "set_theme_value", { systemTheme: theme })).status, 200);
      for (const name of ["script", "widgets"]) {
        await pollUntil(() => inWindow(name, (t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme in the ${name} window`);
        assert.deepEqual(await inWindow(name, panelsOffSurface), [], `widget panels that let the page show through in the ${name} window, ${theme} theme`);
      }
      await new Promise((done) => setTimeout(done, 800));
      for (const name of ["script", "widgets"]) {
        await browser().switchToWindow(handles[name]);
        writeFileSync(join(outDir, `performance-app-${name}-${theme}.png`), await pageScreenshot(browser()));
      }
    }
    await call(browser(), "set_theme_value", { systemTheme: "light" });
  });
});

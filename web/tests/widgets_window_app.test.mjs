// The widgets window in the real application: it opens beside the script
// window with the show's layout, and in performance mode a stopwatch, which
// keeps its one size, shows its timer's whole name beside the running value.
// Keeps screenshots of the window in both themes.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp } from "./support/fixture_show.mjs";
import { screenshotsInBothThemes } from "./support/screenshots.mjs";

const WIDGETS_PAGE = "/pages/widgets/index.html";
const SHOW_TIMER = "00000000-0000-4000-8000-000000000001";
const INTERVAL_TIMER = "0190a1b2-0000-7000-8000-0000000000b1";

const stopwatch = (id, timerId, x, y) => ({
  id,
  widgetType: { stopwatch: { timerId } },
  position: { horizontalAnchor: "left", verticalAnchor: "top", x, y },
  size: { width: 0, height: 0 },
});

// The fixture show (its timers "Show" and "Interval", which counts down from
// 15 minutes), whose widgets window holds a stopwatch of each.
async function widgetsShow() {
  const file = await fixtureShow({ oscServer: false, view: { cueCategoryVisibility: {} } });
  for (const user of Object.values(file.showFile.userSettingsByUsername)) {
    user.viewSettings.documentWindowStates = {};
    user.widgetsWindowLayout = { widgets: [stopwatch("watch-show", SHOW_TIMER, 20, 20), stopwatch("watch-interval", INTERVAL_TIMER, 20, 140)] };
  }
  return file;
}

describe("the widgets window in the application", () => {
  let app;
  const browser = () => app.browser;

  before(async () => {
    ({ app } = await openShowInApp(await widgetsShow(), { prefix: "widgets" }));
    await pollUntil(() => browser().execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null), "no replica", 30000);
    assert.equal((await call(browser(), "open_widgets_window_command", {})).status, 200);
    await switchToPage(browser(), WIDGETS_PAGE, 30000);
    await pollUntil(() => browser().execute(() => document.querySelectorAll(".widget-stopwatch").length === 2), "the stopwatches never showed", 30000);
  });

  after(async () => {
    await app?.stop();
  });

  it("shows each stopwatch's whole timer name beside its running value in performance mode", async () => {
    assert.equal((await call(browser(), "platform:automation.emit_to_document", { document: 1, event: "ToggleEditPerformanceMode", payload: null })).status, 200);
    await pollUntil(() => browser().execute(() => document.querySelector(".widget-frame[data-editable]") === null), "performance mode never reached the widgets window", 15000);
    for (const id of ["watch-show", "watch-interval"]) {
      await browser().execute((w) => document.querySelector(`.widget-frame[data-widget-id="${w}"] button[aria-label='Start timer']`).click(), id);
    }
    await pollUntil(() => browser().execute(() => document.querySelectorAll(".widget-stopwatch[data-running]").length === 2), "the timers never ran", 10000);
    const shown = await browser().execute(() =>
      [...document.querySelectorAll(".widget-stopwatch")].map((watch) => {
        const name = watch.querySelector(".timer-name");
        const value = watch.querySelector(".timer-value").getBoundingClientRect();
        const box = watch.getBoundingClientRect();
        return {
          name: name.textContent,
          whole: name.scrollWidth <= name.clientWidth,
          valueInside: value.left >= box.left && value.right <= box.right,
        };
      }),
    );
    assert.deepEqual(shown, [
      { name: "Show", whole: true, valueInside: true },
      { name: "Interval", whole: true, valueInside: true },
    ]);
    await screenshotsInBothThemes(browser(), "widgets-window-stopwatches");
  });
});

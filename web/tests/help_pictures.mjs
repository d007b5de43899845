// Makes the help pages' widget pictures from the real application: the
// fixture show in performance mode with one widget of each pictured kind in
// its widgets window, one GO called (so the cue displays, lists and timers
// show something), three OSC messages received, then each widget's frame
// photographed as the widgets window draws it in the light theme.
// Run by scripts/make_help_pictures under a virtual display; writes the PNGs
// into the folder given as its argument.
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { join, resolve } from "node:path";

import { switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
import { freeUdpPort } from "./support/udp_ports.mjs";

const WIDGETS_PAGE = "/pages/widgets/index.html";
const LIGHTING = "00000000-0000-4000-8000-000000000101";
const SOUND = "00000000-0000-4000-8000-000000000102";
const SHOW_TIMER = "00000000-0000-4000-8000-000000000001";

// Picture, widget type, and place in the widgets window (x, y, width, height).
const PICTURES = [
  ["go-button-pair-widget.png", "goButtonPair", [20, 20, 200, 220]],
  ["clock-widget.png", "digitalClock", [240, 20, 140, 60]],
  ["stopwatch-widget.png", { stopwatch: { timerId: SHOW_TIMER } }, [400, 20, 230, 110]],
  ["timer-list-widget.png", "timerList", [650, 20, 300, 220]],
  ["last-complete-cue-widget.png", "lastCompleteCue", [240, 150, 190, 90]],
  ["next-upcoming-cue-widget.png", "nextUpcomingCue", [450, 150, 190, 90]],
  ["last-complete-cues-list-widget.png", "lastCompleteCuesList", [20, 380, 290, 90]],
  ["next-upcoming-cues-list-widget.png", "nextUpcomingCuesList", [330, 380, 290, 90]],
  ["page-buttons-widget.png", "pageButtonPair", [970, 20, 170, 120]],
  ["flagged-cues-widget.png", "flaggedCuesList", [20, 500, 300, 200]],
  ["osc-log-widget.png", { oscLog: { mode: "incoming" } }, [340, 500, 570, 300]],
];

const widgetId = (n) => `00000000-0000-4000-8000-0000000005${String(n).padStart(2, "0")}`;

// The fixture show with a few more cues (two of them flagged), no outgoing
// OSC messages, its server on a free loopback port, and the widgets above.
async function pictureShow(port) {
  const file = await fixtureShow({ view: { showViewMode: "performanceMode", zoomLevel: 0.75, cueCategoryVisibility: {} } });
  file.backendData.networking = { osc_server_socket: `127.0.0.1:${port}`, osc_server_state: "Enabled" };
  const show = file.showFile;
  for (const cue of show.cues) cue.cueExtensions = cue.cueExtensions.filter((extension) => !("osc" in extension));
  const cue = (n, cueNumber, cueCategory, page, y, flagNote) => ({
    ...structuredClone(show.cues[0]),
    id: `0190a1b2-0000-7000-8000-0000000005${n}`,
    cueNumber,
    cueCategory,
    cuePosition: { x: 72, y, page },
    cueDestination: null,
    cueNotes: null,
    cueExtensions: flagNote === undefined ? [] : [{ flag: { flagged: true, note: flagNote } }],
  });
  show.cues.push(
    cue("01", "2", LIGHTING, 1, 300, "Cue light for the fly floor"),
    cue("02", "2", SOUND, 1, 280),
    cue("03", "3", LIGHTING, 2, 600),
    cue("04", "3", SOUND, 2, 420, null),
  );
  for (const entry of Object.values(show.userSettingsByUsername)) {
    entry.viewSettings.documentWindowStates.Widgets = { x: 20, y: 20, width: 1300, height: 860, isOpen: false };
    Object.assign(entry, { performanceCueFollowMode: "alwaysFollow", performanceCueJumpPosition: 0 });
    entry.widgetsWindowLayout = {
      widgets: PICTURES.map(([, widgetType, [x, y, width, height]], n) => ({
        id: widgetId(n + 1),
        widgetType,
        position: { x, y, horizontalAnchor: "left", verticalAnchor: "top" },
        size: { width, height },
      })),
    };
  }
  return file;
}

const folder = resolve(process.argv[2] ?? ".");
mkdirSync(folder, { recursive: true });
const port = await freeUdpPort();
const { app, script } = await openShowInApp(await pictureShow(port), { prefix: "help-pictures" });
const browser = app.browser;
try {
  await pollUntil(async () => (await call(browser, "get_server_status")).body === true, "the OSC server never listened", 20000);
  assert200(await call(browser, "set_theme_value", { systemTheme: "light" }));
  assert200(await call(browser, "open_widgets_window_command"));
  await switchToPage(browser, WIDGETS_PAGE, 15000);
  const frame = (n) => `.widget-frame[data-widget-id="${widgetId(n)}"]`;
  const caption = (n) => browser.execute((selector) => document.querySelector(selector)?.innerText.replace(/\s+/g, " ").trim(), frame(n));
  await pollUntil(async () => (await caption(6)) === "Next Upcoming: LX-1", "the widgets window never drew its widgets", 20000);

  await browser.execute((selector) => [...document.querySelectorAll(`${selector} button`)].find((b) => b.textContent === "Go")?.click(), frame(1));
  await pollUntil(async () => (await caption(6)) === "Next Upcoming: LX-2", "the GO never reached the widgets window", 15000);
  for (const message of [["/orvelle/version"], ["/other/go"], ["/orvelle/cue/99/get"]]) {
    execFileSync("oscsend", ["127.0.0.1", String(port), ...message]);
  }
  await pollUntil(
    () => browser.execute((selector) => document.querySelectorAll(`${selector} [role=row][data-status]`).length >= 3, frame(11)),
    "the OSC log widget never listed the messages",
    15000,
  );
  // Let the stopwatch and the timer list run for a moment.
  await new Promise((done) => setTimeout(done, 2300));
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  // The window's own screenshot, cut to each widget's frame by the page's
  // canvas (the engine's element screenshots come out black here).
  const wholeWindow = await browser.takeScreenshot();
  mkdirSync(outDir, { recursive: true });
  writeFileSync(join(outDir, "help-pictures-window.png"), Buffer.from(wholeWindow, "base64"));
  for (const [n, [file]] of PICTURES.entries()) {
    const png = await browser.executeAsync(
      (shot, selector, done) => {
        const box = document.querySelector(selector).getBoundingClientRect();
        const scale = window.devicePixelRatio;
        const image = new Image();
        image.onload = () => {
          const canvas = document.createElement("canvas");
          [canvas.width, canvas.height] = [Math.round(box.width * scale), Math.round(box.height * scale)];
          canvas.getContext("2d").drawImage(image, -Math.round(box.left * scale), -Math.round(box.top * scale));
          done(canvas.toDataURL("image/png").split(",")[1]);
        };
        image.src = `data:image/png;base64,${shot}`;
      },
      wholeWindow,
      frame(n + 1),
    );
    writeFileSync(join(folder, file), Buffer.from(png, "base64"));
    console.log(`wrote ${file}`);
  }
} finally {
  await app.stop();
  void script;
}

function assert200(answer) {
  if (answer.status !== 200) throw new Error(JSON.stringify(answer.body));
}

// The show's settings dialog in the real application: opened from the
// script window's app bar, its Networking section starts the show's OSC
// server and moves it to another port while oscsend traffic reaches the OSC
// log; one edit in each other section is saved with the show. Keeps
// screenshots of every section in both themes, wide and narrow.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp, SCRIPT_WINDOW as WINDOW } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
import { freeUdpPort } from "./support/udp_ports.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

const SECTIONS = ["Display", "Cue Categories", "Timers", "Warnings", "Networking", "Global"];
const INTERVAL_TIMER = "0190a1b2-0000-7000-8000-0000000000b1";

// The fixture show on the generated script, in edit mode, its server off on a loopback port.
async function settingsShow(port) {
  const file = await fixtureShow({ oscServer: false });
  file.backendData.networking.osc_server_socket = `127.0.0.1:${port}`;
  for (const entry of Object.values(file.showFile.userSettingsByUsername)) entry.activeSettingsSection = null;
  return file;
}

describe("the settings dialog in the application", () => {
  let app;
  let show;
  let script;
  let firstPort;
  let movedPort;
  const browser = () => app.browser;
  const inScript = async () => browser().switchToWindow(script);
  const frame = () => new Promise((done) => setTimeout(done, 150));

  before(async () => {
    firstPort = await freeUdpPort();
    movedPort = await freeUdpPort();
    ({ app, show, script } = await openShowInApp(await settingsShow(firstPort), { prefix: "settings", waitForPdf: false }));
    await browser().setWindowRect(0, 0, 1600, 900);
    await pollUntil(() => browser().execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);
  });

  after(async () => {
    await app?.stop();
  });

  const click = (selector) =>
    browser().execute((s) => {
      const element = document.querySelector(s);
      element?.click();
      return element !== null;
    }, selector);
  const chooseSection = async (title) => {
    await inScript();
    const rail = await browser().execute(() => document.querySelector(".settings-rail") !== null);
    assert.ok(await click(rail ? `.settings-rail-button[aria-label="${title}"]` : `.settings-section-list [data-section="${title}"]`), `no ${title} entry`);
    const shown = () => browser().execute(() => document.querySelector(".settings-content-title")?.textContent);
    await pollUntil(async () => (await shown()) === title, `never showed ${title}`);
  };
  // Two frames after the change, so the photograph shows it.
  const shoot = async (name) => {
    await browser().executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
    await frame();
    writeFileSync(join(outDir, name), await pageScreenshot(browser()));
  };
  const resize = async (width) => {
    await inScript();
    await browser().setWindowRect(0, 0, width, 900);
    await pollUntil(() => browser().execute((w) => Math.abs(window.innerWidth - w) < 40, width), `the window never became ${width} wide`);
    // A resized window paints its new size a moment later.
    await new Promise((done) => setTimeout(done, 600));
  };
  const logRows = async (handle) => {
    await browser().switchToWindow(handle);
    return browser().execute(() =>
      [...document.querySelectorAll(".osc-log-table [role=rowgroup]:last-child [role=row]")].map((row) => row.textContent),
    );
  };

  it("opens from the script window's Show File Settings button and its menu, with every section, and closes with Escape", async () => {
    await inScript();
    assert.ok(await click("[title='Show File Settings']"));
    await pollUntil(() => browser().execute(() => document.querySelector(".settings-dialog") !== null), "the dialog never opened");
    const shown = await browser().execute(() => [...document.querySelectorAll(".settings-section-list [data-section]")].map((e) => e.dataset.section));
    assert.deepEqual(shown, SECTIONS);
    assert.equal(await browser().execute(() => document.querySelector(".settings-content-title")?.textContent), "Display");
    await browser().keys("Escape");
    await pollUntil(() => browser().execute(() => document.querySelector(".settings-dialog") === null), "Escape left it open");
    // The menu's "Show File Settings" by its accelerator, pressed in the script window.
    const id = execFileSync("xdotool", ["search", "--name", "^Storm\\.shw"]).toString().trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    execFileSync("xdotool", ["key", "--window", id, "--clearmodifiers", "ctrl+comma"]);
    await pollUntil(() => browser().execute(() => document.querySelector(".settings-dialog") !== null), "Ctrl+, never opened it", 10000);
  });

  it("starts the show's OSC server from the Networking section and moves it, oscsend reaching the OSC log", async () => {
    await chooseSection("Networking");
    const status = () => browser().execute(() => document.querySelector(".network-status-light")?.dataset.state);
    await pollUntil(async () => (await status()) === "offline", "the status light never said offline");
    assert.ok(await click(".network-receive [role=switch]"));
    await pollUntil(async () => (await status()) === "online", "the server never came online", 15000);
    assert.equal((await call(browser(), "get_osc_network_settings")).body, `127.0.0.1:${firstPort}`);

    const opened = await browser().execute(() => {
      const button = [...document.querySelectorAll(".network-receive button")].find((b) => b.textContent === "Incoming");
      button?.click();
      return button !== undefined;
    });
    assert.ok(opened, "no Incoming button");
    let log;
    await pollUntil(async () => {
      for (const handle of await browser().getWindowHandles()) {
        await browser().switchToWindow(handle);
        if ((await browser().execute(() => globalThis.__orvelleShell?.label)) === "Document:1-OscLog") log = handle;
      }
      return log !== undefined;
    }, "the OSC log window never opened");
    execFileSync("oscsend", ["127.0.0.1", String(firstPort), "/lights/go", "i", "1"]);
    await pollUntil(async () => (await logRows(log)).some((row) => row.includes("/lights/go 1")), "the first message never reached the log", 10000);

    // Moved to another port on the loopback interface.
    await inScript();
    const picked = await browser().$("select[aria-label='Select Network Interface']");
    await picked.selectByAttribute("value", "lo");
    const port = await browser().$("input[placeholder='8080']");
    await port.setValue(String(movedPort));
    assert.ok(await browser().execute(() => {
      const button = [...document.querySelectorAll(".network-receive button")].find((b) => b.textContent === "Apply");
      button?.click();
      return button !== undefined;
    }));
    await pollUntil(async () => (await call(browser(), "get_osc_network_settings")).body === `127.0.0.1:${movedPort}`, "the server never moved", 10000);
    await pollUntil(async () => (await call(browser(), "get_server_status")).body === true, "the moved server never listened", 10000);
    execFileSync("oscsend", ["127.0.0.1", String(movedPort), "/sound/go", "s", "SX 2"]);
    await pollUntil(async () => (await logRows(log)).some((row) => row.includes('/sound/go "SX 2"')), "the moved server's message never reached the log", 10000);
  });

  it("saves one edit of each other section with the show", async () => {
    await chooseSection("Display");
    assert.ok(await click(".settings-button-group button[title='Never scroll the script automatically']"));
    // The cue size dragged by the pointer and let go below the slider.
    const size = await browser().$("input[aria-label='Cue size']");
    await browser()
      .action("pointer")
      .move({ origin: size, x: 0, y: 0 })
      .down()
      .move({ origin: size, x: -40, y: 0, duration: 100 })
      .move({ origin: size, x: -40, y: 60, duration: 100 })
      .up()
      .perform();
    await pollUntil(async () => (await call(browser(), "platform:window.title", { label: WINDOW })).body?.endsWith("edited"), "the drag changed nothing");

    await chooseSection("Cue Categories");
    const name = await browser().$(".settings-table tbody tr:first-child input[aria-label='Full Name']");
    await name.setValue("Lights");

    await chooseSection("Timers");
    const start = await browser().$(`.settings-table tr[data-timer="${INTERVAL_TIMER}"] input[aria-label='Starting At']`);
    await start.setValue("90");
    await browser().keys("Enter");
    await pollUntil(async () => (await start.getValue()) === "00:01:30", "the starting time was not taken");

    await chooseSection("Warnings");
    assert.ok(await click("input[aria-label='Cue Obscured enabled']"));

    await chooseSection("Networking");
    assert.ok(await browser().execute(() => {
      const button = [...document.querySelectorAll(".network-send button")].find((b) => b.textContent === "Add Network Destination");
      button?.click();
      return button !== undefined;
    }));

    assert.equal((await call(browser(), "platform:event.emit_to", { target: WINDOW, event: "SaveShowFile", payload: null })).status, 200);
    const saved = () => JSON.parse(readFileSync(show, "utf8")).showFile;
    await pollUntil(() => saved().cueCategories[0].fullName === "Lights", "the saved file never held the edits", 15000);
    const file = saved();
    assert.equal(file.userSettingsByUsername[file.defaultUsername].performanceCueFollowMode, "manualScrolling");
    assert.ok(file.settings.cueScale > 0.2 && file.settings.cueScale < 1, `cue size ${file.settings.cueScale}`);
    assert.equal(file.settings.timers.find((timer) => timer.id === INTERVAL_TIMER).startingAt, 90_000);
    assert.deepEqual(file.settings.disabledWarningTypes, []);
    assert.equal(file.settings.networkDestinations.length, 3);
    const backend = JSON.parse(readFileSync(show, "utf8")).backendData.networking;
    assert.deepEqual(backend, { osc_server_socket: `127.0.0.1:${movedPort}`, osc_server_state: "Enabled" });
  });

  // The script window is at least 800 pixels wide; below 900 the sections are a rail.
  it("switches the appearance from the Global section and keeps screenshots of every section", async () => {
    mkdirSync(outDir, { recursive: true });
    // Following shows the follow position's slider and picture.
    await chooseSection("Display");
    assert.ok(await click(".settings-button-group button[title^='Automatically scroll to every selected cue']"));
    await chooseSection("Global");
    for (const theme of ["dark", "light"]) {
      const label = theme === "dark" ? " Dark" : " Light";
      assert.ok(await browser().execute((l) => {
        const button = [...document.querySelectorAll(".settings-button-group button")].find((b) => b.textContent === l);
        button?.click();
        return button !== undefined;
      }, label));
      await pollUntil(() => browser().execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme`);
      for (const [width, size] of [[1600, "wide"], [840, "narrow"]]) {
        await resize(width);
        for (const section of SECTIONS) {
          await chooseSection(section);
          await shoot(`settings-${section.toLowerCase().replace(" ", "-")}-${theme}-${size}.png`);
        }
        if (size === "narrow") {
          // The rail's search opens the list beside it, filtered as typed.
          assert.ok(await click(".settings-rail button[aria-label='Search settings']"));
          await pollUntil(() => browser().execute(() => document.activeElement?.getAttribute("aria-label") === "Search settings…"), "the flyout's search never took the focus");
          await browser().keys("osc");
          await pollUntil(
            async () => JSON.stringify(await browser().execute(() => [...document.querySelectorAll(".settings-flyout [data-section]")].map((e) => e.dataset.section))) === '["Networking"]',
            "the flyout did not filter",
          );
          await shoot(`settings-search-flyout-${theme}.png`);
          await browser().keys("Escape");
          await pollUntil(() => browser().execute(() => document.querySelector(".settings-flyout") === null), "Escape left the flyout open");
          assert.ok(await browser().execute(() => document.querySelector(".settings-dialog") !== null), "Escape closed the dialog with the flyout");
          // A section chosen on the rail leaves the search behind.
          await chooseSection("Global");
          assert.equal(await browser().execute(() => document.querySelector(".settings-rail-button[aria-pressed=true]")?.getAttribute("aria-label")), "Global");
        }
      }
      await resize(1600);
      await chooseSection("Global");
    }
  });
});

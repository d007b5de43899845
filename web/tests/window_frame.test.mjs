// The frame of a real window, with and without a window manager: the menu
// bar is the window's top edge (no empty strip where a hidden native title
// bar would be, no title bar of the window manager's), the page sits right
// under it, and the page's own title bar is the window's title bar: dragging
// it moves the window, a double click maximises and restores, its buttons
// minimise and close. Screenshots in build/test-output.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { switchToPage } from "./support/app_driver.mjs";
import { appPerSuite, pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";
import { desktops, windowManagerPerSuite } from "./support/window_manager.mjs";

// The solid border that a window drawing its own decorations keeps for resizing.
const FRAME_BORDER = 8;

// The window's outermost frame on the screen, a window manager's decorations included.
function frameOf(xid) {
  const info = execFileSync("xwininfo", ["-frame", "-id", String(xid)]).toString();
  const field = (name) => Number(new RegExp(`${name}:\\s+(-?\\d+)`).exec(info)[1]);
  return { x: field("Absolute upper-left X"), y: field("Absolute upper-left Y") };
}

const xdotool = (...args) => execFileSync("xdotool", args.map(String));
const pause = (ms) => new Promise((done) => setTimeout(done, ms));

for (const desktop of desktops) {
  describe(`a window's frame ${desktop.name}`, () => {
    windowManagerPerSuite(desktop.manager);
    const suite = appPerSuite();
    const shot = (name) => {
      mkdirSync(outDir, { recursive: true });
      execFileSync("import", ["-window", "root", join(outDir, `${name}-${desktop.manager ?? "bare"}.png`)]);
    };
    const parts = async (label) => (await call(suite.app.browser, "platform:automation.window_parts", { label })).body;
    // The pointer goes to the window in front: the window under test comes
    // before the others (the driver's own blank window among them).
    const bringForward = async (label) => {
      const { xid } = await parts(label);
      if (desktop.manager) xdotool("windowactivate", "--sync", xid);
      else xdotool("windowraise", xid);
      await pause(200);
    };
    // Where an element of the current page lies on the screen.
    const onScreen = async (label, selector) => {
      const { page } = await parts(label);
      const box = await suite.app.browser.execute((s) => document.querySelector(s).getBoundingClientRect().toJSON(), selector);
      return { x: page.x + box.x, y: page.y + box.y, width: box.width, height: box.height };
    };
    const state = async (label, query) => (await call(suite.app.browser, `platform:window.${query}`, { label })).body;

    it("puts the menu bar at the window's top edge, with nothing above it and the page right under it", async () => {
      const { browser } = suite.app;
      assert.equal((await call(browser, "open_documentation_window_command")).status, 200);
      for (const label of ["Welcome", "Documentation"]) {
        await pollUntil(async () => (await parts(label)).menuBar?.height > 0, `${label} has no menu bar`);
        const { menuBar, page } = await parts(label);
        const frame = frameOf((await parts(label)).xid);
        const above = menuBar.y - frame.y;
        assert.ok(above >= 0 && above <= FRAME_BORDER, `${label}: ${above} px above the menu bar ${JSON.stringify({ frame, menuBar })}`);
        assert.equal(page.y, menuBar.y + menuBar.height, `${label}: the page does not start under the menu bar`);
      }
      await call(browser, "platform:window.close", { label: "Documentation" });
      await bringForward("Welcome");
      for (const theme of ["dark", "light"]) {
        assert.equal((await call(browser, "set_theme_value", { systemTheme: theme })).status, 200);
        await pause(800);
        shot(`window-frame-${theme}`);
      }
    });

    it("moves the window when the page's title bar is dragged", async () => {
      const { browser } = suite.app;
      await switchToPage(browser, "/pages/welcome/index.html");
      const before = await state("Welcome", "outer_position");
      const bar = await onScreen("Welcome", ".title-bar");
      // A point of the bar's empty area, left of the centred title.
      const [x, y] = [Math.round(bar.x + 120), Math.round(bar.y + bar.height / 2)];
      await bringForward("Welcome");
      xdotool("mousemove", x, y);
      xdotool("mousedown", 1);
      // The page hands the drag to the window at the first move it sees;
      // the pointer travels on in small steps from there.
      const steps = 40;
      for (let step = 1; step <= steps; step++) {
        xdotool("mousemove", x + step * 6, y + step * 4);
        await pause(40);
      }
      await pause(300);
      xdotool("mouseup", 1);
      await pause(300);
      const after = await state("Welcome", "outer_position");
      const moved = { x: after.x - before.x, y: after.y - before.y };
      // It followed the pointer from wherever the drag began, the last few
      // steps at least, and in the pointer's direction.
      assert.ok(moved.x >= 6 * (steps - 10) && moved.x <= 6 * steps, JSON.stringify({ before, after }));
      assert.equal(moved.x * 2, moved.y * 3, JSON.stringify({ before, after }));
    });

    it(
      "maximises and restores on a double click on the page's title bar, and its buttons minimise and close",
      { skip: !desktop.manager && "only a window manager maximises and minimises windows" },
      async () => {
        const { browser } = suite.app;
        assert.equal((await call(browser, "open_acknowledgements_window_command")).status, 200);
        await switchToPage(browser, "/pages/acknowledgements/index.html");
        const clickAt = (box, count = 1) => {
          xdotool("mousemove", Math.round(box.x + box.width / 2), Math.round(box.y + box.height / 2));
          xdotool("click", "--repeat", count, "--delay", 80, 1);
        };
        for (const maximised of [true, false]) {
          const bar = await onScreen("Acknowledgements", ".title-bar");
          await bringForward("Acknowledgements");
          clickAt({ x: bar.x + 20, y: bar.y, width: 40, height: bar.height }, 2);
          await pollUntil(async () => (await state("Acknowledgements", "is_maximized")) === maximised, `maximised did not become ${maximised}`);
          // The window manager's new size reaches the page before the bar is looked for again.
          await pause(700);
        }
        const buttons = {};
        for (const name of ["Minimize", "Close"])
          buttons[name] = await onScreen("Acknowledgements", `.title-bar [aria-label="${name}"]`);
        // Queried from the welcome window: the driver loses a minimised one.
        await switchToPage(browser, "/pages/welcome/index.html");
        clickAt(buttons.Minimize);
        await pollUntil(() => state("Acknowledgements", "is_minimized"), "the window was not minimised");
        await call(browser, "open_acknowledgements_window_command");
        await pollUntil(async () => !(await state("Acknowledgements", "is_minimized")), "the window did not come back");
        await bringForward("Acknowledgements");
        clickAt(buttons.Close);
        await pollUntil(async () => !(await call(browser, "platform:window.get_all_windows")).body.includes("Acknowledgements"), "the window stayed open");
      },
    );
  });
}

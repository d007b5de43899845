// The script page's app bar at every layout width in both themes, in
// headless Chromium: no control covers another or leaves the bar, whatever
// the mode. Screenshots of the bar are kept under the build's test output.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { pagesPerSuite } from "./support/app_suite.mjs";
import { openScriptPage } from "./support/document_page.mjs";
import { outDir } from "./support/paths.mjs";
import { textScriptPdf } from "./support/script_pdf.mjs";
import { scriptShow } from "./support/script_show.mjs";

const widths = [1600, 1080, 800, 600, 400];
const themes = ["light", "dark"];
const modes = ["editMode", "performanceMode", "customizeViewMode"];

// The boxes of the bar's controls a user can see (a swiped-away half of the strip is not seen).
async function controlBoxes(page) {
  return page.evaluate(() => {
    const bar = document.querySelector(".app-bar");
    const barBox = bar.getBoundingClientRect();
    const seen = (box) => box.width > 0 && box.right > barBox.left && box.left < barBox.right;
    const controls = [...new Set(bar.querySelectorAll("button, .app-bar-clock, [role='switch']"))].filter(
      (element) => !element.parentElement.closest("button"),
    );
    // A line box per line of text the control shows (a wrapped clock has two).
    const lines = (element) => {
      const tops = new Set();
      const walker = document.createTreeWalker(element, NodeFilter.SHOW_TEXT);
      for (let text = walker.nextNode(); text; text = walker.nextNode()) {
        const range = document.createRange();
        range.selectNodeContents(text);
        for (const rect of range.getClientRects()) if (rect.width > 0) tops.add(Math.round(rect.top));
      }
      return tops.size;
    };
    return {
      bar: barBox.toJSON(),
      window: window.innerWidth,
      controls: controls
        .map((element) => ({
          name: element.matches(".app-bar-clock") ? "clock" : (element.getAttribute("aria-label") ?? element.getAttribute("title") ?? element.textContent.trim()),
          box: element.getBoundingClientRect().toJSON(),
          section: element.closest(".bar-section").getBoundingClientRect().toJSON(),
          lines: lines(element),
        }))
        .filter(({ box }) => seen(box)),
    };
  });
}

// Every control seen lies inside the bar and the window, none over another; keeps a screenshot of the bar.
async function checkBar(page, screenshotName) {
  await page.waitForTimeout(250);
  const { bar, window: innerWidth, controls } = await controlBoxes(page);
  assert.ok(controls.length >= 3, JSON.stringify(controls));
  for (const { name, box, section, lines } of controls) {
    assert.ok(box.left >= -0.5 && box.right <= innerWidth + 0.5, `${name} leaves the window: ${JSON.stringify(box)}`);
    assert.ok(box.top >= bar.top - 0.5 && box.bottom <= bar.bottom + 0.5, `${name} leaves the bar: ${JSON.stringify(box)}`);
    // A section narrower than its controls clips them (the start hides what overflows it).
    assert.ok(box.left >= section.left - 0.5 && box.right <= section.right + 0.5, `${name} is cut off in ${screenshotName}: ${JSON.stringify({ box, section })}`);
    assert.ok(lines <= 1, `${name} wraps onto ${lines} lines in ${screenshotName}`);
  }
  for (const [i, a] of controls.entries()) {
    for (const b of controls.slice(i + 1)) assert.ok(!overlaps(a.box, b.box), `${a.name} covers ${b.name} in ${screenshotName}`);
  }
  mkdirSync(outDir, { recursive: true });
  await page.locator(".app-bar").screenshot({ path: join(outDir, screenshotName) });
  return controls.map(({ name }) => name);
}

// The controls every width of a mode shows (none may give way to the others).
const viewControls = ["Switch to Table View", "Go to Cue", "Find"];
const shownIn = {
  editMode: [...viewControls, "Undo", "Redo"],
  performanceMode: ["clock", ...viewControls, "Reset Show", "Performance Mode Options"],
  customizeViewMode: ["clock", ...viewControls, "Add Widget", "Reset Layout", "Done"],
};

const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

describe("the app bar at every width", () => {
  const suite = pagesPerSuite({});

  for (const mode of modes) {
    // Narrow windows in edit mode swipe between two halves of the bar (below).
    for (const width of widths.filter((w) => mode !== "editMode" || w > 600)) {
      it(`in ${mode} at ${width} px no control covers another, leaves the window or is cut off`, async () => {
        for (const theme of themes) {
          const { page } = await openScriptPage(suite, {
            show: scriptShow({ mode }),
            pdf: new Uint8Array(await textScriptPdf()),
            theme,
            viewport: { width, height: 700 },
          });
          const names = await checkBar(page, `app-bar-${mode}-${width}-${theme}.png`);
          const missing = shownIn[mode].filter((name) => !names.includes(name));
          assert.deepEqual(missing, [], `missing from the bar in ${mode} at ${width} px (${theme}): ${JSON.stringify(names)}`);
        }
      });
    }
  }

  // A pointer dragged `dx` px sideways across the bar in `steps` moves `pause` ms apart.
  // The pointer events carry the times given here (`pause` ms apart, 8 ms for a flick) rather than the
  // moments a busy machine happens to deliver them, so each case's swipe has the speed it names.
  async function swipe(page, dx, steps, pause) {
    const bar = await page.locator(".app-bar").boundingBox();
    const y = bar.y + bar.height / 2;
    const x = dx < 0 ? bar.x + bar.width - 60 : bar.x + 60;
    const cdp = await page.context().newCDPSession(page);
    const start = Date.now() / 1000;
    const step = pause || 8;
    const send = (type, at, ms, buttons) =>
      cdp.send("Input.dispatchMouseEvent", { type, x: at, y, button: "left", buttons, clickCount: 1, timestamp: start + ms / 1000 });
    await send("mouseMoved", x, 0, 0);
    await send("mousePressed", x, 0, 1);
    for (let i = 1; i <= steps; i += 1) await send("mouseMoved", x + (dx * i) / steps, i * step, 1);
    await send("mouseReleased", x + dx, steps * step + step, 0);
    await cdp.detach();
  }

  const half = (page) => page.locator(".bar-strip").getAttribute("data-half");

  const swipes = [
    { name: "a short slow drag springs back", from: "view", dx: -40, steps: 8, pause: 50, settles: "view" },
    { name: "a drag past the middle settles on the edit half", from: "view", dx: -260, steps: 26, pause: 40, settles: "edit" },
    { name: "a quick flick settles on the next half although it moved little", from: "view", dx: -70, steps: 3, pause: 0, settles: "edit" },
    { name: "a drag back to the right returns to the view half", from: "edit", dx: 260, steps: 26, pause: 40, settles: "view" },
    { name: "a slow drag right from the view half stays there", from: "view", dx: 200, steps: 20, pause: 40, settles: "view" },
  ];

  describe("narrow windows in edit mode swipe between the view half and the edit half", () => {
    for (const { name, from, dx, steps, pause, settles } of swipes) {
      it(name, async () => {
        const { page } = await openScriptPage(suite, { show: scriptShow(), pdf: new Uint8Array(await textScriptPdf()), viewport: { width: 400, height: 700 } });
        if (from === "edit") {
          await swipe(page, -260, 26, 40);
          assert.equal(await half(page), "edit");
        }
        await swipe(page, dx, steps, pause);
        assert.equal(await half(page), settles);
      });
    }

    for (const width of [400, 600]) {
      it(`at ${width} px each half shows its own controls, none covering another, in both themes`, async () => {
        for (const theme of themes) {
          const { page } = await openScriptPage(suite, { show: scriptShow(), pdf: new Uint8Array(await textScriptPdf()), theme, viewport: { width, height: 700 } });
          const viewHalf = await checkBar(page, `app-bar-editMode-${width}-view-${theme}.png`);
          assert.ok(viewHalf.includes("Find") && !viewHalf.includes("Undo"), JSON.stringify(viewHalf));
          await swipe(page, -Math.round(width * 0.65), 26, 40);
          const editHalf = await checkBar(page, `app-bar-editMode-${width}-edit-${theme}.png`);
          assert.ok(editHalf.includes("Undo") && !editHalf.includes("Find"), JSON.stringify(editHalf));
        }
      });
    }

    it("starting a swipe closes an open pop-up of the bar, and the click ending it presses nothing", async () => {
      const { page } = await openScriptPage(suite, { show: scriptShow(), pdf: new Uint8Array(await textScriptPdf()), viewport: { width: 400, height: 700 } });
      await page.getByRole("button", { name: "Performance Mode Options" }).click();
      assert.equal(await page.locator(".popover-panel").count(), 1);
      await swipe(page, -260, 26, 40);
      assert.equal(await page.locator(".popover-panel").count(), 0);
      assert.equal(await half(page), "edit");
      assert.equal(await page.locator(".app-bar[data-mode='editMode']").count(), 1);
    });
  });
});

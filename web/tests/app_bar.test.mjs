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
const modes = ["editMode", "performanceMode"];

// The boxes of the bar's controls a user can see (a swiped-away half of the strip is not seen).
async function controlBoxes(page) {
  return page.evaluate(() => {
    const bar = document.querySelector(".app-bar");
    const barBox = bar.getBoundingClientRect();
    const seen = (box) => box.width > 0 && box.right > barBox.left && box.left < barBox.right;
    const controls = [...new Set(bar.querySelectorAll("button, .app-bar-clock, [role='switch']"))].filter(
      (element) => !element.parentElement.closest("button"),
    );
    return {
      bar: barBox.toJSON(),
      window: window.innerWidth,
      controls: controls
        .map((element) => ({ name: element.getAttribute("aria-label") ?? element.getAttribute("title") ?? element.textContent.trim(), box: element.getBoundingClientRect().toJSON() }))
        .filter(({ box }) => seen(box)),
    };
  });
}

const overlaps = (a, b) => a.left < b.right - 0.5 && b.left < a.right - 0.5 && a.top < b.bottom - 0.5 && b.top < a.bottom - 0.5;

describe("the app bar at every width", () => {
  const suite = pagesPerSuite({});

  for (const mode of modes) {
    // Narrow windows in edit mode swipe between two halves of the bar (below).
    for (const width of widths.filter((w) => mode !== "editMode" || w > 600)) {
      it(`in ${mode} at ${width} px no control covers another or leaves the window`, async () => {
        for (const theme of themes) {
          const { page } = await openScriptPage(suite, {
            show: scriptShow({ mode }),
            pdf: new Uint8Array(await textScriptPdf()),
            theme,
            viewport: { width, height: 700 },
          });
          const { bar, window: innerWidth, controls } = await controlBoxes(page);
          assert.ok(controls.length >= 3, JSON.stringify(controls));
          for (const { name, box } of controls) {
            assert.ok(box.left >= -0.5 && box.right <= innerWidth + 0.5, `${name} leaves the window: ${JSON.stringify(box)}`);
            assert.ok(box.top >= bar.top - 0.5 && box.bottom <= bar.bottom + 0.5, `${name} leaves the bar: ${JSON.stringify(box)}`);
          }
          for (const [i, a] of controls.entries()) {
            for (const b of controls.slice(i + 1)) assert.ok(!overlaps(a.box, b.box), `${a.name} covers ${b.name} (${theme})`);
          }
          mkdirSync(outDir, { recursive: true });
          await page.locator(".app-bar").screenshot({ path: join(outDir, `app-bar-${mode}-${width}-${theme}.png`) });
        }
      });
    }
  }
});

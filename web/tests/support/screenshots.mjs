// Screenshots of the real window, kept under the build's test output.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { pollUntil } from "./app_suite.mjs";
import { call } from "./core_calls.mjs";
import { outDir } from "./paths.mjs";

// The current window's page as PNG bytes. Its window is raised first: a
// window under another is not painted. A page painted without GPU
// compositing draws only what changed, and the engine answers a screenshot
// once it has drawn its next frame: a pixel in the page's corner is redrawn
// (the same to the eye) until the screenshot is taken.
export async function pageScreenshot(browser) {
  await browser.execute(() => {
    window.focus();
    const tick = document.createElement("div");
    tick.style.cssText = "position:fixed;right:0;bottom:0;width:1px;height:1px;pointer-events:none;background:#000;opacity:0.01;z-index:2147483647";
    document.documentElement.append(tick);
    let odd = false;
    const timer = setInterval(() => {
      odd = !odd;
      tick.style.opacity = odd ? "0.02" : "0.01";
    }, 50);
    window.__stopScreenshotTick = () => {
      clearInterval(timer);
      tick.remove();
    };
  });
  try {
    return Buffer.from(await browser.takeScreenshot(), "base64");
  } finally {
    await browser.execute(() => window.__stopScreenshotTick?.());
  }
}

// After two frames, so that what the page has just changed is painted.
export async function screenshot(browser, name) {
  mkdirSync(outDir, { recursive: true });
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  writeFileSync(join(outDir, name), await pageScreenshot(browser));
}

// The current window in the light theme, then the dark one, each once the
// page shows it and has settled, as `<name>-light.png` and `<name>-dark.png`;
// leaves the light theme on.
export async function screenshotsInBothThemes(browser, name) {
  for (const theme of ["light", "dark"]) {
    assert.equal((await call(browser, "set_theme_value", { systemTheme: theme })).status, 200);
    await pollUntil(() => browser.execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme), `no ${theme} theme`);
    await new Promise((done) => setTimeout(done, 800));
    await screenshot(browser, `${name}-${theme}.png`);
  }
  await call(browser, "set_theme_value", { systemTheme: "light" });
}

// The colours ([r, g, b]) of the window's screenshot at points of the page
// ({x, y} in CSS pixels of the viewport), as the engine decodes it.
export async function screenColours(browser, points) {
  const png = (await pageScreenshot(browser)).toString("base64");
  return browser.executeAsync(
    (data, at, done) => {
      const image = new Image();
      image.onload = () => {
        const canvas = document.createElement("canvas");
        canvas.width = image.width;
        canvas.height = image.height;
        const context = canvas.getContext("2d");
        context.drawImage(image, 0, 0);
        const scale = image.width / window.innerWidth;
        done(at.map(({ x, y }) => [...context.getImageData(Math.round(x * scale), Math.round(y * scale), 1, 1).data.slice(0, 3)]));
      };
      image.onerror = () => done(null);
      image.src = `data:image/png;base64,${data}`;
    },
    png,
    points,
  );
}

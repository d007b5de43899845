// Screenshots of the real window, kept under the build's test output.
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { pollUntil } from "./app_suite.mjs";
import { call } from "./core_calls.mjs";
import { outDir } from "./paths.mjs";

// After two frames, so that what the page has just changed is painted.
export async function screenshot(browser, name) {
  mkdirSync(outDir, { recursive: true });
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  writeFileSync(join(outDir, name), Buffer.from(await browser.takeScreenshot(), "base64"));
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

// Screenshots of the real window, kept under the build's test output.
import { mkdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { outDir } from "./paths.mjs";

// After two frames, so that what the page has just changed is painted.
export async function screenshot(browser, name) {
  mkdirSync(outDir, { recursive: true });
  await browser.executeAsync((done) => requestAnimationFrame(() => requestAnimationFrame(done)));
  writeFileSync(join(outDir, name), Buffer.from(await browser.takeScreenshot(), "base64"));
}

// The welcome, About and update pages in headless Chromium with a stand-in
// core, in both themes and both welcome layouts; screenshots are kept in
// build/test-output.
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { describe, it } from "node:test";

import { pagesPerSuite } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { openAsAppWindow, standInEventBus } from "./support/standin_shell.mjs";

const recentFiles = [
  { path: "/home/sm/Shows/Spring 2025/Hamlet/Hamlet - final rehearsal script with blocking.shw", status: "exists" },
  { path: "/home/sm/Shows/Twelfth Night.shw", status: "missing" },
  { path: "/media/usb/Backups/Macbeth/Macbeth.shw", status: "exists" },
];

describe("welcome, About and update pages in a browser", () => {
  let bus;
  let theme = "light";
  const suite = pagesPerSuite({
    is_debug: () => false,
    get_theme_value: () => theme,
    get_recent_file_paths: () => recentFiles,
    take_pending_pdf_import_command: () => null,
    ...Object.fromEntries(
      ["platform:event.listen", "platform:event.unlisten", "platform:event.emit", "platform:event.emit_to"].map((name) => [
        name,
        (args) => bus.commands[name](args),
      ]),
    ),
  });

  async function open(path, label, viewport = { width: 1000, height: 620 }) {
    let page;
    bus = standInEventBus(() => page);
    page = await openAsAppWindow(suite.browser.context, `${suite.server.url}${path}`, { label });
    await page.setViewportSize(viewport);
    await page.waitForSelector("html[data-shell-ready='true']");
    return page;
  }

  const shoot = async (page, name) => {
    mkdirSync(outDir, { recursive: true });
    // Past the fade-ins and the progress bar's movement.
    await page.waitForTimeout(400);
    await page.screenshot({ path: `${outDir}/${name}.png` });
  };

  it("lays the welcome page out wide and narrow, in both themes, reachable by keyboard", async () => {
    for (const mode of ["light", "dark"]) {
      theme = mode;
      const page = await open("/pages/welcome/index.html", "Welcome");
      await page.waitForSelector(".welcome-row");
      assert.equal(await page.locator(".welcome-row").count(), 3);
      assert.equal(await page.locator("[title='Could not locate this file']").count(), 1);
      // The long path keeps its start and its whole file name.
      const shown = await page.locator(".welcome-path").first().textContent();
      assert.ok(shown.startsWith("/home") && shown.endsWith("blocking.shw") && shown.includes("..."), shown);
      await shoot(page, `welcome-${mode}-chromium`);
      // Tab reaches the starting points and the recent files.
      const reached = [];
      for (let i = 0; i < 16; i++) {
        await page.keyboard.press("Tab");
        reached.push(await page.evaluate(() => document.activeElement?.textContent?.trim() || document.activeElement?.getAttribute("aria-label")));
      }
      for (const label of ["New File from PDF", "Open File", "Documentation"]) {
        assert.ok(reached.some((text) => text?.includes(label)), `${label} is reachable by Tab: ${reached}`);
      }
      await page.setViewportSize({ width: 700, height: 620 });
      await page.waitForSelector(".welcome-narrow");
      const order = await page.locator(".welcome-start-row button").allTextContents();
      assert.deepEqual(order.map((t) => t.trim()), ["Open File", "New File from PDF"]);
      await shoot(page, `welcome-narrow-${mode}-chromium`);
      await page.close();
    }
    theme = "light";
  });

  it("shows the About page's tabs with the notices generated from the pages' bundle, in both themes", async () => {
    for (const mode of ["dark", "light"]) {
      theme = mode;
      const page = await open("/pages/acknowledgements/index.html", "Acknowledgements");
      await page.waitForSelector(".about-credit h1");
      await shoot(page, `about-${mode}-chromium`);
      await page.click("#about-tab-pages");
      await page.waitForSelector("#about-panel-pages pre");
      const notices = await page.textContent("#about-panel-pages pre");
      for (const name of ["react-dom", "markdown-it", "minisearch", "PDF.js"]) assert.ok(notices.includes(name), name);
      await shoot(page, `about-page-libraries-${mode}-chromium`);
      await page.close();
    }
    theme = "light";
  });

  it("shows the update page's progress, notes and restart, in both themes", async () => {
    for (const mode of ["light", "dark"]) {
      theme = mode;
      const page = await open("/pages/update/index.html?changelog=Faster+GO.%0ANew+widgets+%26+timers.", "Update", {
        width: 500,
        height: 400,
      });
      await page.waitForSelector(".update-column h2");
      await bus.send("DownloadProgress", { progressedSize: 31_457_280, totalSize: 52_428_800 });
      await page.waitForFunction(() => document.querySelector(".update-figures")?.textContent === "30 MB / 50 MB");
      await shoot(page, `update-downloading-${mode}-chromium`);
      await bus.send("DownloadFinish", null, "Update");
      await page.waitForSelector(".update-restart");
      await shoot(page, `update-finished-${mode}-chromium`);
      await page.close();
    }
    theme = "light";
  });
});

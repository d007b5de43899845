// The help page in headless Chromium with a stand-in core: every help page
// renders, the search finds a word of each, links and the history buttons
// turn pages without leaving the window, and the core's two events act.
import assert from "node:assert/strict";
import { mkdirSync, readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, it } from "node:test";

import { pagesPerSuite } from "./support/app_suite.mjs";
import { outDir } from "./support/paths.mjs";
import { openAsAppWindow, standInEventBus } from "./support/standin_shell.mjs";

const contentDir = new URL("../src/pages/documentation/content/", import.meta.url).pathname;
const pageIds = readdirSync(contentDir).map((file) => file.replace(/\.md$/, ""));

const wordsOf = (id) =>
  new Set(
    readFileSync(join(contentDir, `${id}.md`), "utf8")
      .replace(/\]\([^)]*\)/g, " ")
      .toLowerCase()
      .split(/[^a-z]+/)
      .filter((word) => word.length >= 6),
  );
const pageWords = new Map(pageIds.map((id) => [id, wordsOf(id)]));

// The page's word that the fewest other pages use.
function telltaleWord(id) {
  const pagesWith = (word) => [...pageWords.values()].filter((words) => words.has(word)).length;
  return [...pageWords.get(id)].sort((a, b) => pagesWith(a) - pagesWith(b) || a.localeCompare(b))[0];
}

describe("help page in a browser", () => {
  let bus;
  const reported = [];
  const opened = [];
  const suite = pagesPerSuite({
    is_debug: () => false,
    get_theme_value: () => "system",
    set_documentation_last_page_command: ({ page }) => {
      reported.push(page);
      return null;
    },
    open_external_url_command: ({ url }) => {
      opened.push(url);
      return null;
    },
    ...Object.fromEntries(
      ["platform:event.listen", "platform:event.unlisten", "platform:event.emit", "platform:event.emit_to"].map((name) => [
        name,
        (args) => bus.commands[name](args),
      ]),
    ),
  });

  async function openHelp(fragment = "") {
    let page;
    bus = standInEventBus(() => page);
    page = await openAsAppWindow(suite.browser.context, `${suite.server.url}/pages/documentation/index.html${fragment}`, {
      label: "Documentation",
    });
    await page.waitForSelector(".help-article h1");
    return page;
  }

  const heading = (page) => page.textContent(".help-article h1");
  const treeEntry = (page, title) => page.locator(".help-tree-entry", { hasText: new RegExp(`^\\S*${title}$`) });

  it("renders every help page from the tree, with text and without errors", async () => {
    assert.equal(pageIds.length, 35);
    const page = await openHelp();
    const errors = [];
    page.on("pageerror", (error) => errors.push(String(error)));
    assert.equal(await heading(page), "Overview");
    for (const id of pageIds) {
      await bus.send("OpenDocumentation", id);
      await page.waitForFunction((target) => document.querySelector(".help-text")?.dataset.page === target, id);
      const text = (await page.textContent(".help-text")).trim();
      assert.ok(text.length > 300, `${id} shows its text`);
    }
    assert.deepEqual(errors, []);
    await page.close();
  });

  it("finds a word of each page with the search and shows that page", async () => {
    const page = await openHelp();
    for (const id of pageIds) {
      const word = telltaleWord(id);
      await page.fill(".help-search-field", word);
      await page.waitForSelector(".help-search-results");
      const titles = await page.locator(".help-result-title").allTextContents();
      assert.ok(titles.length >= 1 && titles.length <= 10, `${word}: ${titles.length} results`);
      // Choose results with Enter until the page with the word is shown.
      let found = false;
      for (let i = 0; i < titles.length && !found; i++) {
        await page.press(".help-search-field", "Enter");
        found = await page.evaluate((target) => document.querySelector(".help-text")?.dataset.page === target, id);
      }
      assert.ok(found, `searching "${word}" leads to ${id}`);
      assert.ok((await page.locator(".help-text mark.help-highlight").count()) > 0, `${word} is highlighted on ${id}`);
    }
    await page.click(".help-search-clear");
    assert.equal(await page.locator(".help-text mark").count(), 0);
    await page.close();
  });

  it("follows links between pages and goes back and forward, never leaving the window", async () => {
    reported.length = 0;
    const page = await openHelp("#CsvExport");
    assert.equal(await heading(page), "CSV Export");
    const address = page.url();
    await page.click('.help-text a[href="#PdfExport"]');
    assert.equal(await heading(page), "PDF Export");
    await page.click('.help-text a[href="#Annotation"]');
    assert.equal(await heading(page), "Annotation");
    await page.click('button[aria-label="Go back"]');
    await page.click('button[aria-label="Go back"]');
    assert.equal(await heading(page), "CSV Export");
    assert.equal(await page.isDisabled('button[aria-label="Go back"]'), true);
    await page.click('button[aria-label="Go forward"]');
    assert.equal(await heading(page), "PDF Export");
    // Showing a page from the middle of the history drops what lay ahead.
    await treeEntry(page, "Find").click();
    assert.equal(await heading(page), "Find");
    assert.equal(await page.isDisabled('button[aria-label="Go forward"]'), true);
    // The browser's own back step turns the page too.
    await page.goBack();
    await page.waitForFunction(() => document.querySelector(".help-article h1")?.textContent === "PDF Export");
    assert.equal(page.url().split("#")[0], address.split("#")[0]);
    assert.deepEqual(reported, [
      "CsvExport", "PdfExport", "Annotation", "PdfExport", "CsvExport", "PdfExport", "Find", "PdfExport",
    ]);
    await page.close();
  });

  it("turns to the page OpenDocumentation names, opening its branch, and puts the cursor in the search on OpenFind", async () => {
    const page = await openHelp("#NoSuchPage");
    assert.equal(await heading(page), "Overview");
    await bus.send("OpenDocumentation", "ShowTimers");
    await page.waitForFunction(() => document.querySelector(".help-article h1")?.textContent === "Show Timers");
    assert.ok(await treeEntry(page, "Cue Flags").isVisible(), "the Cue Extensions branch is open");
    await bus.send("OpenDocumentation", "NotAPage");
    assert.equal(await heading(page), "Show Timers");
    await page.fill(".help-search-field", "timer");
    await page.locator(".help-text").click();
    await bus.send("OpenFind", null, "Documentation");
    await page.waitForFunction(() => document.activeElement?.classList.contains("help-search-field"));
    assert.equal(await page.evaluate(() => document.activeElement.selectionEnd - document.activeElement.selectionStart), 5);
    mkdirSync(outDir, { recursive: true });
    await page.setViewportSize({ width: 1100, height: 760 });
    await page.screenshot({ path: `${outDir}/help-chromium.png` });
    await page.close();
  });
});

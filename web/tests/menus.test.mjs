// The native menu bars of the real application: each window kind carries
// its bar (read through the automation hooks and kept as screenshots), the
// show's view mode disables what it does not allow, Ctrl+S pressed in the
// script window saves the show, and an Open Recent item opens its file.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, statSync, utimesSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startAppIn, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureRecord, SCRIPT_PAGE } from "./support/fixture_show.mjs";
import { outDir } from "./support/paths.mjs";
const SCRIPT = "Document:1-Pdf";

// Every entry of a bar (depth first) with the titles of the menus above it.
function flatten(entries, path = []) {
  return entries.flatMap((entry) =>
    entry.separator ? [] : [{ ...entry, path: [...path, entry.text] }, ...flatten(entry.items ?? [], [...path, entry.text])],
  );
}

describe("native menu bars in the application", () => {
  let app;
  let folder;
  let storm;
  let other;
  let script;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-menus-"));
    storm = join(folder, "Storm.shw");
    other = join(folder, "Other.shw");
    const file = fixtureRecord();
    for (const path of [storm, other]) writeFileSync(path, JSON.stringify(file));
    // Other.shw was opened in an earlier session: it is in the recent files.
    const config = join(folder, "config");
    mkdirSync(join(config, "org.orvelle.Orvelle"), { recursive: true });
    writeFileSync(join(config, "org.orvelle.Orvelle", "orvelle-settings.json"), JSON.stringify({ recent_files: [other] }));
    app = await startAppIn(folder, [storm]);
    script = await switchToPage(app.browser, SCRIPT_PAGE, 30000);
    await app.browser.waitUntil(
      () => app.browser.execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
      { timeout: 30000, timeoutMsg: "the script page never loaded the show" },
    );
  });

  after(async () => {
    await app?.stop();
  });

  const core = async (name, args) => {
    await app.browser.switchToWindow(script);
    return call(app.browser, name, args);
  };
  const barOf = async (label) => {
    const answer = await core("platform:automation.menu_bar", { label });
    assert.equal(answer.status, 200, JSON.stringify(answer.body));
    return answer.body;
  };
  const labels = async () =>
    (await core("platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-")).sort();
  const waitForBar = (label) => pollUntil(async () => (await barOf(label)) !== null, `${label} never got its menu bar`);

  // Opens a menu of the window's bar and keeps a screenshot of the screen;
  // the window named `raise` (an X title pattern) is brought above the
  // driver's own blank window first.
  const screenshot = async (label, menu, name, raise) => {
    if (raise) execFileSync("xdotool", ["search", "--name", raise, "windowraise"]);
    const opened = await core("platform:automation.open_menu", { label, title: menu });
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    await new Promise((r) => setTimeout(r, 700));
    mkdirSync(outDir, { recursive: true });
    execFileSync("import", ["-window", "root", join(outDir, `menu-bar-${name}.png`)]);
    execFileSync("xdotool", ["key", "Escape"]);
  };

  it("gives the script window its document bar, with the show's view mode applied", async () => {
    await waitForBar(SCRIPT);
    const items = flatten(await barOf(SCRIPT));
    const item = (id) => items.find((entry) => entry.id === `Document:${id}:${SCRIPT}`);
    assert.deepEqual(
      (await barOf(SCRIPT)).map((menu) => menu.text).filter((t) => ["File", "Edit", "View"].includes(t)),
      ["File", "Edit", "View"],
    );
    // The show is in performance mode: editing items are there, disabled.
    for (const [id, enabled] of [
      ["Save", true],
      ["Find", true],
      ["SaveAs", false],
      ["Undo", false],
      ["Import", false],
      ["ToggleEditPerformanceMode", true],
    ]) {
      assert.ok(item(id), `no ${id} item`);
      assert.equal(item(id).enabled, enabled, `${id} enabled`);
    }
    assert.equal(item("Save").shortcut, "Ctrl+S");
    const refused = await core("platform:automation.choose_menu_item", { label: SCRIPT, id: `Document:SaveAs:${SCRIPT}` });
    assert.notEqual(refused.status, 200, "a disabled item was chosen");
    await screenshot(SCRIPT, "File", "script-window", "^Storm\\.shw$");
    // The bar follows the dark theme as well.
    assert.equal((await core("set_theme_value", { systemTheme: "dark" })).status, 200);
    await new Promise((r) => setTimeout(r, 700));
    await screenshot(SCRIPT, "File", "script-window-dark", "^Storm\\.shw$");
    assert.equal((await core("set_theme_value", { systemTheme: "light" })).status, 200);
  });

  it("saves the show when Ctrl+S is pressed in the script window", async () => {
    const past = new Date("2001-01-01T00:00:00Z");
    utimesSync(storm, past, past);
    // Nothing else saves the show meanwhile.
    await new Promise((r) => setTimeout(r, 1000));
    assert.equal(statSync(storm).mtimeMs, past.getTime());
    const id = execFileSync("xdotool", ["search", "--name", "^Storm\\.shw"]).toString().trim().split("\n")[0];
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    execFileSync("xdotool", ["key", "--window", id, "--clearmodifiers", "ctrl+s"]);
    await pollUntil(() => statSync(storm).mtimeMs > past.getTime(), "Ctrl+S did not save the show", 20000);
    assert.equal(JSON.parse(readFileSync(storm, "utf8")).showFile !== undefined, true);
  });

  it("opens a file chosen in the welcome window's Open Recent, which then closes", async () => {
    const opened = await core("platform:automation.open_window", { label: "Welcome", page: "/pages/welcome/index.html" });
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    await waitForBar("Welcome");
    const items = flatten(await barOf("Welcome"));
    assert.ok(items.some((entry) => entry.id === "Global:Quit"), JSON.stringify(items));
    assert.ok(!items.some((entry) => entry.id?.startsWith("Document:")), "the welcome bar carries document items");
    await screenshot("Welcome", "File", "welcome");
    // In performance mode the script window's Open Recent is off; the welcome window's is not.
    const scriptRecent = flatten(await barOf(SCRIPT)).find((entry) => entry.text === "Open Recent");
    assert.equal(scriptRecent?.enabled, false);
    const recent = items.find((entry) => entry.id?.startsWith("RecentFile:") && entry.text.includes("Other.shw"));
    assert.ok(recent?.enabled, JSON.stringify(items.filter((entry) => entry.path.includes("Open Recent"))));
    const chosen = await core("platform:automation.choose_menu_item", { label: "Welcome", id: recent.id });
    assert.equal(chosen.status, 200, JSON.stringify(chosen.body));
    await pollUntil(
      async () => JSON.stringify(await labels()) === JSON.stringify(["Document:1-Pdf", "Document:2-Pdf"]),
      "the recent file did not open in place of the welcome window",
    );
    await waitForBar("Document:2-Pdf");
  });

  it("gives the help window its global bar with its own Find", async () => {
    const opened = await core("platform:automation.open_window", {
      label: "Documentation",
      page: "/pages/documentation/index.html",
    });
    assert.equal(opened.status, 200, JSON.stringify(opened.body));
    await waitForBar("Documentation");
    const items = flatten(await barOf("Documentation"));
    assert.ok(items.some((entry) => entry.id === "Documentation:Find:Documentation"), JSON.stringify(items));
    assert.ok(!items.some((entry) => entry.id?.startsWith("Document:")), "the help bar carries document items");
    await screenshot("Documentation", "Edit", "help");
  });
});

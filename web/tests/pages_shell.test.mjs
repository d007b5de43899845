// The page shell of the built pages in headless Chromium: in a plain browser
// (the web stub answers) and as an application window with a stand-in core.
import assert from "node:assert/strict";
import { beforeEach, describe, it } from "node:test";

import { pagesPerSuite } from "./support/app_suite.mjs";
import { openAsAppWindow, standInEventBus } from "./support/standin_shell.mjs";

const WELCOME = "/pages/welcome/index.html";

describe("the page shell in a plain browser", () => {
  const suite = pagesPerSuite({});

  it("renders with the web stub, sends nothing to any core and draws no title bar", async () => {
    const page = await suite.browser.context.newPage();
    await page.goto(`${suite.server.url}${WELCOME}`);
    await page.waitForSelector("h1");
    assert.equal(await page.textContent("h1"), "Orvelle");
    assert.equal(await page.locator("header.title-bar").count(), 0);
    assert.deepEqual(suite.server.calls, []);
  });
});

describe("the page shell in an application window", () => {
  let page;
  // Answers the stand-in core gives; each test sets what it needs.
  const core = {};
  const bus = standInEventBus(() => page);
  const commands = {
    is_debug: () => false,
    get_theme_value: () => core.theme(),
    get_recent_file_paths: () => [],
    take_pending_pdf_import_command: () => null,
    title_bar_double_click: () => core.doubleClick(),
    "platform:window.is_maximized": () => core.maximized,
    "platform:window.minimize": () => null,
    "platform:window.toggle_maximize": () => null,
    "platform:window.close": () => null,
    "platform:window.start_dragging": () => null,
    ...bus.commands,
  };
  const called = (name) => suite.server.calls.filter((call) => call.name === name);
  const operationsCalled = () =>
    suite.server.calls.map((call) => call.name).filter((name) => /^(platform:window\.(?!is_max)|title_bar)/.test(name));

  const suite = pagesPerSuite(commands);
  beforeEach(async () => {
    await page?.close();
    suite.server.calls.length = 0;
    bus.reset();
    Object.assign(core, { theme: () => "system", doubleClick: () => null, maximized: false });
  });

  async function openWelcome(platform = "linux") {
    page = await openAsAppWindow(suite.browser.context, `${suite.server.url}${WELCOME}`, { label: "Welcome", platform });
    await page.waitForSelector("h1");
    // The shell has registered its listeners once the theme has been asked for.
    await waitFor(() => called("get_theme_value").length > 0 && called("platform:event.listen").length >= 3);
  }

  it("shows a failed command's text in the pop-up as text, never as markup", async () => {
    core.theme = () => {
      throw "<b>Settings</b> could not be read";
    };
    await openWelcome();
    const alert = page.getByRole("alert");
    await alert.waitFor();
    assert.match(await alert.textContent(), /^Error: <b>Settings<\/b> could not be read/);
    assert.equal(await alert.locator("b").count(), 0);
    assert.deepEqual(called("platform:event.emit_to").at(-1).args, {
      target: "Welcome",
      event: "FailureMessage",
      payload: "Error: <b>Settings</b> could not be read",
    });
  });

  it("sends its window buttons to the window operations and shows Restore once maximised", async () => {
    await openWelcome();
    await page.getByRole("button", { name: "Minimize" }).click();
    await page.getByRole("button", { name: "Maximize" }).click();
    core.maximized = true;
    await bus.send("window:resized", null, "Welcome");
    await page.getByRole("button", { name: "Restore" }).waitFor();
    await page.getByRole("button", { name: "Close" }).click();
    await waitFor(() => operationsCalled().length === 3);
    assert.deepEqual(operationsCalled(), [
      "platform:window.minimize",
      "platform:window.toggle_maximize",
      "platform:window.close",
    ]);
  });

  it("moves the window when its bar is dragged; a button pressed and moved within stays a button", async () => {
    await openWelcome();
    const dragFrom = async (locator, dx) => {
      const box = await locator.boundingBox();
      await page.mouse.move(box.x + 5, box.y + box.height / 2);
      await page.mouse.down();
      await page.mouse.move(box.x + 5 + dx, box.y + box.height / 2);
      await page.mouse.up();
    };
    await dragFrom(page.getByRole("button", { name: "Minimize" }), 20);
    await dragFrom(page.locator("header.title-bar"), 30);
    await waitFor(() => called("platform:window.start_dragging").length > 0);
    assert.deepEqual(operationsCalled(), ["platform:window.minimize", "platform:window.start_dragging"]);
  });

  it("runs the desktop's double-click action, toggling maximised itself when the core cannot", async () => {
    await openWelcome();
    await page.locator(".title-bar-fill").dblclick();
    await waitFor(() => operationsCalled().length === 1);
    core.doubleClick = () => {
      throw "not available";
    };
    await page.locator(".title-bar-fill").dblclick();
    await waitFor(() => operationsCalled().length === 3);
    assert.deepEqual(operationsCalled(), [
      "title_bar_double_click",
      "title_bar_double_click",
      "platform:window.toggle_maximize",
    ]);
    assert.equal(await page.getByRole("alert").count(), 0);
  });

  it("draws the bar without window buttons on macOS", async () => {
    await openWelcome("macos");
    assert.equal(await page.locator("header.title-bar").count(), 1);
    assert.equal(await page.getByRole("button", { name: "Close" }).count(), 0);
  });

  it("follows theme changes and suppresses the browser's context menu on plain content", async () => {
    await openWelcome();
    const theme = () => page.locator(".app-shell").getAttribute("data-theme");
    assert.equal(await theme(), "light");
    await bus.send("ThemeChange", "dark", "Document:3-Pdf");
    await waitFor(async () => (await theme()) === "dark");
    const contextMenuAllowed = () =>
      page.evaluate(() => document.querySelector("h1").dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true })));
    assert.equal(await contextMenuAllowed(), false);
    // The welcome page allows no selection of its own; the shell's rule is what is tested.
    await page.evaluate(() => {
      const heading = document.querySelector("h1");
      heading.style.userSelect = heading.style.webkitUserSelect = "text";
      getSelection().selectAllChildren(heading);
    });
    assert.equal(await contextMenuAllowed(), true);
  });
});

async function waitFor(condition, timeoutMs = 5000) {
  const deadline = Date.now() + timeoutMs;
  while (!(await condition())) {
    if (Date.now() > deadline) throw new Error("timed out waiting");
    await new Promise((done) => setTimeout(done, 20));
  }
}

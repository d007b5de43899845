// Opening a show changes nothing the user made: every current-schema fixture show, opened
// in the real application by a user with no settings of their own in it,
// keeps its plain title past the page's load-time writes and the edit
// notice's delay, and closing it asks nothing about unsaved changes.
import assert from "node:assert/strict";
import { mkdtempSync, readdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { basename, join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, openTestWindow, startCall } from "./support/core_calls.mjs";
import { showWithoutOscServer } from "./support/show_files.mjs";

const fixtures = fileURLToPath(new URL("../../tests/fixtures/", import.meta.url));
const shows = ["current"].flatMap((folder) =>
  readdirSync(join(fixtures, folder))
    .filter((name) => name.endsWith(".shw"))
    .sort()
    .map((name) => join(fixtures, folder, name)),
);
// Past the page's 250 ms edit notice and the ~3 s after which the mark was seen.
const SETTLE_MS = 4000;

describe("opening a fixture show leaves it unedited", () => {
  let app;
  let folder;
  let anchor;
  const browser = () => app.browser;
  const inAnchor = async (name, args) => {
    await browser().switchToWindow(anchor);
    return call(browser(), name, args);
  };
  const labels = async () =>
    (await inAnchor("platform:window.get_all_windows")).body.filter((l) => !l.startsWith("Automation-"));
  const title = async (label) => (await inAnchor("platform:window.title", { label })).body;
  const dialogs = async () => (await inAnchor("platform:automation.dialogs")).body;
  const windowLabelled = async (label) => {
    for (const handle of await browser().getWindowHandles()) {
      await browser().switchToWindow(handle);
      if ((await browser().execute(() => globalThis.__orvelleShell?.label)) === label) return handle;
    }
    throw new Error(`no window ${label}`);
  };

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "orvelle-unedited-"));
    app = await startApp({ env: { XDG_CONFIG_HOME: join(folder, "config"), XDG_DATA_HOME: join(folder, "data") } });
    // The welcome window stays open throughout, so the application never runs out of windows.
    anchor = await switchToPage(browser(), "/pages/welcome/index.html");
  });

  after(async () => {
    await app?.stop();
  });

  // Each show closes before the next opens, which takes the freed number 1.
  const script = "Document:1-Pdf";
  for (const fixture of shows) {
    it(`keeps ${basename(fixture)} unedited and closes it without a question`, async () => {
      const show = join(folder, basename(fixture));
      writeFileSync(show, JSON.stringify(showWithoutOscServer(fixture)));
      // Opened from a window of its own, which gives way to the show.
      const opener = await openTestWindow(browser(), "Acknowledgements");
      await browser().switchToWindow(opener);
      await startCall(browser(), "open", "new_window_with_file", { file: show });
      await pollUntil(async () => (await labels()).includes(script), `${script} never opened`, 30000);
      // An older show says once that saving will update it.
      if (fixture.includes("/older/")) {
        await pollUntil(async () => (await dialogs())[0]?.title === "File Migration", "no migration notice", 15000);
        await inAnchor("platform:automation.answer_dialog", { response: "ok" });
      }
      const page = await windowLabelled(script);
      await browser().waitUntil(
        () => browser().execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
        { timeout: 30000, timeoutMsg: "the script page never loaded the show" },
      );
      await new Promise((done) => setTimeout(done, SETTLE_MS));
      assert.equal(await title(script), basename(show));

      await browser().switchToWindow(page);
      await startCall(browser(), "close", "platform:window.close");
      await pollUntil(
        async () => {
          // A show in performance mode says so first (whatever its changes); nothing asks about saving.
          const open = await dialogs();
          if (open[0]?.title === "Performance Mode") await inAnchor("platform:automation.answer_dialog", { response: "ok" });
          else assert.deepEqual(open, [], "closing an unchanged show asked something");
          return !(await labels()).some((label) => label.startsWith("Document:1-"));
        },
        `${script} did not close`,
        15000,
      );
    });
  }
});

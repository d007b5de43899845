// The repository's full fixture show on the generated five-page script, and
// the application opened on it in folders of its own: the set-up most
// application tests of the script window share.
import { mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { startAppIn, switchToPage } from "./app_driver.mjs";
import { textScriptPdf } from "./script_pdf.mjs";
import { showWithoutOscServer } from "./show_files.mjs";

export const FIXTURE_SHOW = fileURLToPath(new URL("../../../tests/fixtures/current/full.shw", import.meta.url));
export const SCRIPT_PAGE = "/pages/orvelle/index.html";
export const SCRIPT_WINDOW = "Document:1-Pdf";

// The fixture show as JSON, its default user given the default settings, so
// that opening it in a page changes nothing and it stays saved.
// `oscServer: false` switches the show's server off (see show_files.mjs).
export function fixtureRecord({ oscServer = true } = {}) {
  const file = oscServer ? JSON.parse(readFileSync(FIXTURE_SHOW, "utf8")) : showWithoutOscServer(FIXTURE_SHOW);
  const users = file.showFile.userSettingsByUsername;
  users[file.showFile.defaultUsername] = structuredClone(users.__default__);
  return file;
}

// The fixture record on the generated script, every user on the script in
// edit mode (the fixture was saved showing its table) with `view` laid over
// the view settings.
export async function fixtureShow({ view = {}, oscServer = true } = {}) {
  const file = fixtureRecord({ oscServer });
  file.pdf = (await textScriptPdf()).toString("base64");
  const users = file.showFile.userSettingsByUsername;
  for (const entry of Object.values(users)) Object.assign(entry.viewSettings, { showViewMode: "editMode", currentWindow: "pdf", ...view });
  return file;
}

// Writes `file` as "Storm.shw" in a new folder and starts the application on
// it with its settings and data in that folder; waits for the script window
// and, unless `waitForPdf` is false, for its first page drawn. Returns the
// application, the folder, the show's path and the script window's handle.
// `binary` runs another copy of the program (a benchmark's build before a change).
export async function openShowInApp(file, { prefix, waitForPdf = true, binary }) {
  const folder = mkdtempSync(join(tmpdir(), `orvelle-${prefix}-`));
  const show = join(folder, "Storm.shw");
  writeFileSync(show, JSON.stringify(file));
  const app = await startAppIn(folder, [show], { binary });
  try {
    const script = await switchToPage(app.browser, SCRIPT_PAGE, 30000);
    if (waitForPdf) {
      await app.browser.waitUntil(
        () => app.browser.execute(() => document.querySelector(".script-view[data-load-state='ready'] .pdfViewer .page canvas") !== null),
        { timeout: 30000, timeoutMsg: "the script never showed its PDF" },
      );
    }
    return { app, folder, show, script };
  } catch (error) {
    // The caller never gets the application to stop.
    await app.stop();
    throw error;
  }
}

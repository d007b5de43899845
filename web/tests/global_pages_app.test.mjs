// The welcome, help, About and update windows in the real application:
// each page renders in its window (screenshots kept in build/test-output),
// the open help window turns to the page a later request names and shows
// the widget pictures, the About window shows the program's licence, and an
// update from a local HTTPS feed is offered, downloaded, verified and
// installed into a copy of the program, which then restarts as the new one.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { copyFileSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";

import { startApp, switchToPage, switchToWindowWhere } from "./support/app_driver.mjs";
import { appPerSuite, pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { appBinary, outDir } from "./support/paths.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

const updatesDir = new URL("../../tests/native/updates/", import.meta.url).pathname;

async function screenshot(browser, name) {
  mkdirSync(outDir, { recursive: true });
  // Past the fade-ins and the progress bar's movement.
  await new Promise((r) => setTimeout(r, 500));
  writeFileSync(join(outDir, `${name}.png`), await pageScreenshot(browser));
}

// The update page's address carries a query, so windows are found by a part of it.
const switchToAddress = (browser, part, timeoutMs = 20000) =>
  switchToWindowWhere(browser, (url) => url.includes(part), part, timeoutMs);

const text = (browser, selector) => browser.execute((s) => document.querySelector(s)?.textContent ?? null, selector);

describe("global windows in the application", () => {
  const suite = appPerSuite();

  it("shows the welcome page with its starting points and recent files", async () => {
    const { browser } = suite.app;
    await browser.waitUntil(async () => (await text(browser, ".welcome-recent")) !== null, { timeout: 15000 });
    assert.equal(await text(browser, ".welcome-recent-empty"), "No Recent Files");
    for (const label of ["New File from PDF", "Open File", "Documentation"]) {
      assert.ok((await text(browser, ".welcome")).includes(label), label);
    }
    await screenshot(browser, "welcome-app");
  });

  it("opens the help window at a page and turns it to the page a later request names", async () => {
    const { browser } = suite.app;
    assert.equal((await call(browser, "open_documentation_window_command", { documentationType: "ShowTimers" })).status, 200);
    await switchToPage(browser, "/pages/documentation/index.html#ShowTimers");
    await browser.waitUntil(async () => (await text(browser, ".help-article h1")) === "Show Timers", { timeout: 15000 });
    await screenshot(browser, "help-app");
    await switchToPage(browser, "/pages/welcome/index.html");
    assert.equal((await call(browser, "open_documentation_window_command", { documentationType: "OscApi" })).status, 200);
    await switchToAddress(browser, "/pages/documentation/index.html");
    await browser.waitUntil(async () => (await text(browser, ".help-article h1")) === "OSC API", {
      timeout: 15000,
      timeoutMsg: "the help window did not turn to the OSC API page",
    });
  });

  it("shows the widget pictures of the help pages", async () => {
    const { browser } = suite.app;
    assert.equal((await call(browser, "open_documentation_window_command", { documentationType: "Widgets" })).status, 200);
    await switchToAddress(browser, "/pages/documentation/index.html");
    await browser.waitUntil(async () => (await text(browser, ".help-article h1")) === "Widgets", {
      timeout: 15000,
      timeoutMsg: "the help window did not turn to the Widgets page",
    });
    const pictures = () =>
      browser.execute(() =>
        [...document.querySelectorAll(".help-article img")].map((img) => ({
          file: img.getAttribute("src").split("/").pop(),
          className: img.className,
          width: img.naturalWidth,
        })),
      );
    await browser.waitUntil(async () => (await pictures()).every((picture) => picture.width > 0), {
      timeout: 15000,
      timeoutMsg: "the pictures did not load",
    });
    const shown = await pictures();
    assert.ok(shown.length >= 8, JSON.stringify(shown));
    for (const picture of shown) assert.match(picture.className, /help-picture/, picture.file);
    await browser.execute(() => document.querySelector(".help-article img")?.scrollIntoView());
    await screenshot(browser, "help-pictures-app");
  });

  it("shows the About window with its credits and the notices of both halves", async () => {
    const { browser } = suite.app;
    await switchToAddress(browser, "/pages/documentation/");
    assert.equal((await call(browser, "open_acknowledgements_window_command")).status, 200);
    await switchToPage(browser, "/pages/acknowledgements/index.html");
    await browser.waitUntil(async () => (await text(browser, ".about-credit h1")) === "Orvelle", { timeout: 15000 });
    await screenshot(browser, "about-app");
    await browser.execute(() => document.getElementById("about-tab-eula").click());
    await browser.waitUntil(async () => ((await text(browser, "#about-panel-eula pre")) ?? "").includes("GNU AFFERO GENERAL PUBLIC LICENSE"), {
      timeout: 15000,
      timeoutMsg: "the licence did not show",
    });
    assert.equal(await text(browser, "#about-panel-eula pre"), readFileSync(new URL("../../LICENSE.txt", import.meta.url), "utf8"));
    await screenshot(browser, "about-licence-app");
    await browser.execute(() => document.getElementById("about-tab-pages").click());
    await browser.waitUntil(async () => ((await text(browser, "#about-panel-pages pre")) ?? "").includes("react"), {
      timeout: 15000,
      timeoutMsg: "the pages' notices did not load",
    });
    await screenshot(browser, "about-page-libraries-app");
    await browser.execute(() => document.getElementById("about-tab-core").click());
    await browser.waitUntil(async () => browser.execute(() => !document.getElementById("about-panel-core").hidden));
    const frameText = async () =>
      browser.execute(() => document.querySelector("#about-panel-core iframe")?.contentDocument?.body?.textContent ?? "");
    await browser.waitUntil(async () => (await frameText()).includes("libsodium"), {
      timeout: 15000,
      timeoutMsg: "the native libraries' notices did not load",
    });
    await screenshot(browser, "about-core-libraries-app");
  });
});

// A settings file may hold any number of recent files; start-up, the welcome
// page and its menu show the newest that fit and keep the rest stored.
describe("a settings file with 100,000 recent files", () => {
  const stored = Array.from({ length: 100000 }, (_, i) => `/shows/season ${Math.floor(i / 100)}/Show ${i}.shw`);
  let home;
  let app;
  let settingsFile;

  before(async () => {
    home = mkdtempSync(join(tmpdir(), "orvelle-recent-"));
    mkdirSync(join(home, "config", "org.orvelle.Orvelle"), { recursive: true });
    settingsFile = join(home, "config", "org.orvelle.Orvelle", "orvelle-settings.json");
    writeFileSync(settingsFile, JSON.stringify({ auto_update: false, recent_files: stored }));
    app = await startApp({ env: { XDG_CONFIG_HOME: join(home, "config"), XDG_DATA_HOME: join(home, "data") } });
  });

  after(async () => {
    await app?.stop();
    rmSync(home, { recursive: true, force: true });
  });

  it("starts, shows the newest in the welcome page and its menu, and keeps every entry", async () => {
    const { browser } = app;
    // The whole list cost more than ten minutes to show; what fits takes a moment.
    await switchToPage(browser, "/pages/welcome/index.html", 30000);
    const rows = () => browser.execute(() => [...document.querySelectorAll(".welcome-row")].map((row) => row.getAttribute("aria-label")));
    await browser.waitUntil(async () => (await rows()).length > 0, { timeout: 30000, timeoutMsg: "the recent files never showed" });
    const newest = stored.slice(-20).reverse();
    assert.deepEqual(await rows(), newest);
    await screenshot(browser, "welcome-many-recent-files");

    const bar = await call(browser, "platform:automation.menu_bar", { label: "Welcome" });
    assert.equal(bar.status, 200, JSON.stringify(bar.body));
    const file = bar.body.find((entry) => entry.text === "File");
    const recent = file.items.find((entry) => entry.text === "Open Recent");
    assert.deepEqual(
      recent.items.map((entry) => entry.text),
      newest.map((path) => path.split("/").pop()),
    );

    // Removing one shown entry brings the next older one in; the file keeps the rest.
    assert.equal((await call(browser, "remove_recent_file_entry_command", { path: newest[0] })).status, 200);
    await browser.waitUntil(async () => (await rows())[0] === newest[1], { timeout: 15000 });
    assert.deepEqual(await rows(), stored.slice(-21, -1).reverse());
    const kept = JSON.parse(readFileSync(settingsFile, "utf8")).recent_files;
    assert.deepEqual(kept, stored.slice(0, -1));
  });
});

// The processes that run the program at `path` (its copy in the test's folder).
function processesOf(path) {
  const found = [];
  for (const pid of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      if (execFileSync("readlink", [`/proc/${pid}/exe`]).toString().trim().startsWith(path)) found.push(Number(pid));
    } catch {}
  }
  return found;
}

describe("an update from a local feed", () => {
  let home;
  let server;
  let app;
  let program;
  before(async () => {
    home = mkdtempSync(join(tmpdir(), "orvelle-update-"));
    const folder = join(home, "app");
    const site = join(home, "site");
    mkdirSync(folder);
    mkdirSync(site);
    program = join(folder, "orvelle");
    copyFileSync(appBinary, program);
    execFileSync("chmod", ["755", program]);
    // The "new version": the same program with a marker beside it.
    const staged = join(home, "staged");
    mkdirSync(staged);
    copyFileSync(appBinary, join(staged, "orvelle"));
    execFileSync("chmod", ["755", join(staged, "orvelle")]);
    writeFileSync(join(staged, "RELEASE"), "99.0.0\n");
    execFileSync("sh", ["-c", `tar -C '${staged}' -cf - orvelle RELEASE | gzip -1 > '${join(site, "orvelle-99.0.0.tar.gz")}'`]);
    execFileSync("minisign", ["-G", "-W", "-p", join(home, "release.pub"), "-s", join(home, "release.key")]);
    execFileSync("minisign", [
      "-S", "-s", join(home, "release.key"), "-m", join(site, "orvelle-99.0.0.tar.gz"),
      "-t", "timestamp:1 file:orvelle-99.0.0.tar.gz version:99.0.0",
    ]);
    execFileSync("openssl", [
      "req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-days", "1",
      "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1",
      "-keyout", join(home, "server.key"), "-out", join(home, "server.pem"),
    ], { stdio: "ignore" });
    writeFileSync(join(site, "routes.json"), JSON.stringify({}));
    server = spawn("python3", [join(updatesDir, "update_server.py"), join(home, "server.pem"), join(home, "server.key"), join(site, "routes.json")]);
    const port = await new Promise((resolve) => server.stdout.once("data", (data) => resolve(Number(String(data).trim()))));
    const url = (path) => `https://127.0.0.1:${port}${path}`;
    const signature = Buffer.from(readFileSync(join(site, "orvelle-99.0.0.tar.gz.minisig"))).toString("base64");
    writeFileSync(join(site, "feed.json"), JSON.stringify({
      version: "99.0.0",
      notes: "Faster GO.\nNew widgets & timers.",
      platforms: { "linux-x86_64": { url: url("/orvelle-99.0.0.tar.gz"), signature } },
    }));
    writeFileSync(join(site, "routes.json"), JSON.stringify({
      "/updater.json": { status: 200, file: "feed.json" },
      "/orvelle-99.0.0.tar.gz": { status: 200, file: "orvelle-99.0.0.tar.gz" },
    }));
    app = await startApp({
      binary: program,
      env: {
        XDG_CONFIG_HOME: join(home, "config"),
        XDG_STATE_HOME: join(home, "state"),
        ORVELLE_TEST_UPDATE_ENDPOINT: url("/updater.json"),
        ORVELLE_TEST_UPDATE_PUBLIC_KEY: Buffer.from(readFileSync(join(home, "release.pub"))).toString("base64"),
        ORVELLE_TEST_UPDATE_CA_FILE: join(home, "server.pem"),
      },
    });
    await switchToPage(app.browser, "/pages/welcome/index.html");
  });
  after(async () => {
    await app?.stop();
    for (const pid of processesOf(program ?? "/nonexistent")) {
      try {
        process.kill(pid, "SIGKILL");
      } catch {}
    }
    server?.kill();
    if (home) rmSync(home, { recursive: true, force: true });
  });

  it("offers the update at start, installs it once verified, and restarts as the new version", async () => {
    const { browser } = app;
    const dialogs = async () => (await call(browser, "platform:automation.dialogs")).body;
    await pollUntil(async () => (await dialogs()).length === 1, "no update was offered at start");
    // The offer stands over whichever window the user works in at start; its parent is not the point here.
    const offered = (await dialogs()).map(({ parent: _parent, ...dialog }) => dialog);
    assert.deepEqual(offered, [
      { kind: "message", title: "Update Available", message: "New Version: 99.0.0\nDownload and Install Now?" },
    ]);
    const before = statSync(program).ino;
    await call(browser, "platform:automation.answer_dialog", { response: "ok" });

    await switchToAddress(browser, "/pages/update/index.html?changelog=Faster+GO.%0ANew+widgets+%26+timers.");
    await browser.waitUntil(async () => (await text(browser, ".update-column h2")) === "Download Complete", {
      timeout: 60000,
      timeoutMsg: "the download did not complete",
    });
    assert.equal(await text(browser, ".update-notes p"), "Faster GO.\nNew widgets & timers.");
    // The page heard the download's progress up to the package's full size.
    const size = (statSync(join(home, "site", "orvelle-99.0.0.tar.gz")).size / 1048576).toFixed(2).replace(/\.?0+$/, "");
    assert.equal(await text(browser, ".update-figures"), `${size} MB / ${size} MB`);
    // Installed before the restart is offered: the new files are in place,
    // the old program kept beside them.
    assert.notEqual(statSync(program).ino, before);
    assert.equal(readFileSync(join(home, "app", "RELEASE"), "utf8"), "99.0.0\n");
    assert.equal(statSync(join(home, "app", ".orvelle-previous", "orvelle")).ino, before);
    assert.deepEqual(readdirSync(join(home, "app")).sort(), [".orvelle-previous", "RELEASE", "orvelle"]);
    await screenshot(browser, "update-app");

    await browser.execute(() => document.querySelector(".update-restart").click()).catch(() => {});
    // The new program starts from the installed path and drops the old copy.
    await pollUntil(() => !existsSync(join(home, "app", ".orvelle-previous")), "the new version did not start", 60000);
    const running = processesOf(program);
    assert.ok(running.length >= 1, "the program runs from its installed path");
    for (const pid of running) {
      assert.equal(execFileSync("readlink", [`/proc/${pid}/exe`]).toString().trim(), program);
    }
  });
});

// Two instances of the application collaborating on one show, each in a
// network namespace of its own joined by a veth pair (as two computers on
// one link): the host hosts from its app bar's collaboration panel, the
// client finds it over multicast DNS in its welcome window's join dialog
// and joins once the host's user admits it, the panel lists both users,
// edits on either side reach the other and both save the same show, a
// client killed mid-edit is dropped and joins again, and stopping the host
// ends the client's session with a message. Needs root (namespaces);
// skipped otherwise. Keeps screenshots of the host's panel and the client's
// join dialog in the light and dark themes in build/test-output.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import { mkdirSync, mkdtempSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "./support/app_driver.mjs";
import { pollUntil } from "./support/app_suite.mjs";
import { call, startCall } from "./support/core_calls.mjs";
import { outDir } from "./support/paths.mjs";
import { pageScreenshot } from "./support/screenshots.mjs";

const thisFile = fileURLToPath(import.meta.url);
const fixture = fileURLToPath(new URL("../../tests/fixtures/current/full.shw", import.meta.url));
const SCRIPT_PAGE = "/pages/orvelle/index.html";
const WELCOME_PAGE = "/pages/welcome/index.html";
const APP_ID_FOLDER = "org.orvelle.Orvelle";
const link = process.env.ORVELLE_COLLAB_LINK ? JSON.parse(process.env.ORVELLE_COLLAB_LINK) : null;

function canMakeNamespaces() {
  if (process.getuid?.() !== 0) return false;
  return spawnSync("ip", ["netns", "list"]).status === 0;
}

// Two namespaces and the veth pair between them; addresses on one /24.
function makeLink() {
  const tag = `orvc${process.pid % 100000}`;
  const subnet = `10.233.${process.pid % 250}`;
  const made = { host: { ns: `${tag}h`, ip: `${subnet}.1` }, client: { ns: `${tag}c`, ip: `${subnet}.2` } };
  const ip = (...args) => execFileSync("ip", args, { stdio: "inherit" });
  for (const side of [made.host, made.client]) ip("netns", "add", side.ns);
  ip("link", "add", made.host.ns, "netns", made.host.ns, "type", "veth", "peer", "name", made.client.ns, "netns", made.client.ns);
  for (const side of [made.host, made.client]) {
    ip("-n", side.ns, "addr", "add", `${side.ip}/24`, "dev", side.ns);
    ip("-n", side.ns, "link", "set", side.ns, "up");
    ip("-n", side.ns, "link", "set", "lo", "up");
  }
  return made;
}

function removeLink(made) {
  for (const side of [made.host, made.client]) spawnSync("ip", ["netns", "del", side.ns]);
}

if (!link) {
  describe("collaboration between two instances of the application", () => {
    it("runs in two network namespaces joined by a veth pair", (t) => {
      if (!canMakeNamespaces()) {
        t.skip("needs root and network namespaces");
        return;
      }
      const made = makeLink();
      try {
        // This file again, inside the host's namespace, with the link named
        // (a test run of its own, not a child of this one).
        const env = { ...process.env, ORVELLE_COLLAB_LINK: JSON.stringify(made) };
        delete env.NODE_TEST_CONTEXT;
        const run = spawnSync("ip", ["netns", "exec", made.host.ns, process.execPath, "--test", thisFile], {
          env,
          stdio: "inherit",
          timeout: 900000,
        });
        assert.equal(run.status, 0, "the collaboration scenario failed");
      } finally {
        removeLink(made);
      }
    });
  });
} else {
  describe("collaboration between two instances of the application", () => {
    const folder = mkdtempSync(join(tmpdir(), "orvelle-collab-"));
    const show = join(folder, "Storm.shw");
    const clientSave = join(folder, "Joined.shw");
    let host;
    let client;
    let hostScript;
    let clientScript;
    let categoryId;
    let port;

    // Each instance with its own settings, user name included.
    const home = (name, username) => {
      const config = join(folder, name, "config");
      mkdirSync(join(config, APP_ID_FOLDER), { recursive: true });
      writeFileSync(join(config, APP_ID_FOLDER, "orvelle-settings.json"), JSON.stringify({ username }));
      return { XDG_CONFIG_HOME: config, XDG_DATA_HOME: join(folder, name, "data"), XDG_STATE_HOME: join(folder, name, "state") };
    };
    const clientHome = home("client", "Ann");

    const from = async (app, handle, name, args) => {
      await app.browser.switchToWindow(handle);
      return call(app.browser, name, args);
    };
    const ok = async (app, handle, name, args) => {
      const answer = await from(app, handle, name, args);
      assert.equal(answer.status, 200, `${name}: ${JSON.stringify(answer.body)}`);
      return answer.body;
    };
    const waitFor = (check, message, timeout = 30000) => pollUntil(check, message, timeout);
    const dialogs = async (app, handle) => ok(app, handle, "platform:automation.dialogs");
    const cueIds = async (app, handle) =>
      (await ok(app, handle, "get_crdt_root_state_command", { docKind: "show" })).cues.map((cue) => cue.id).sort();
    const loaded = async (app) => {
      const handle = await switchToPage(app.browser, SCRIPT_PAGE, 60000);
      await app.browser.waitUntil(
        () => app.browser.execute(() => document.querySelector("main[data-crdt-initialized='true']") !== null),
        { timeout: 60000, timeoutMsg: "the script page never loaded the show" },
      );
      return handle;
    };
    // The page adds a cue in view, as an OSC request would ask it to.
    const addCue = (app, handle) =>
      ok(app, handle, "platform:automation.emit_to_document", {
        document: 1,
        event: "osc_ui_behavior",
        payload: { behavior: "addCueInView", cueCategory: categoryId },
      });
    const startClient = () =>
      startApp({ env: clientHome, launcher: ["ip", "netns", "exec", link.client.ns], driverHost: link.client.ip });

    const clickOn = async (app, selector) => {
      const element = await app.browser.$(selector);
      await element.waitForClickable({ timeout: 30000 });
      await element.click();
    };
    const screenshot = async (app, name) => {
      mkdirSync(outDir, { recursive: true });
      for (const theme of ["light", "dark"]) {
        assert.equal((await call(app.browser, "set_theme_value", { systemTheme: theme })).status, 200);
        await waitFor(
          () => app.browser.execute((t) => document.querySelector(".app-shell")?.dataset.theme === t, theme),
          `no ${theme} theme`,
        );
        writeFileSync(join(outDir, `collaboration-${name}-${theme}.png`), await pageScreenshot(app.browser));
      }
      await call(app.browser, "set_theme_value", { systemTheme: "light" });
    };

    // The host's user admits the client that asked; its show then opens.
    const admitAnn = async () => {
      await waitFor(async () => (await dialogs(host, hostScript))[0]?.title === "Collaboration Request", "the host was not asked");
      const [request] = await dialogs(host, hostScript);
      assert.match(request.message, new RegExp(`\\(${link.client.ip.replaceAll(".", "\\.")}\\) asks to join this show as "Ann"`));
      await ok(host, hostScript, "platform:automation.answer_dialog", { response: "ok" });
      clientScript = await loaded(client);
    };

    // Joins by address from the client's welcome window, as a page call.
    const joinHost = async () => {
      await switchToPage(client.browser, WELCOME_PAGE, 60000);
      await startCall(client.browser, "join", "join_collaboration_server_command", { address: link.host.ip, port });
      await admitAnn();
    };

    before(async () => {
      const file = JSON.parse(readFileSync(fixture, "utf8"));
      const users = file.showFile.userSettingsByUsername;
      users.__default__.viewSettings.showViewMode = "editMode";
      users[file.showFile.defaultUsername] = structuredClone(users.__default__);
      // Saved with its OSC server off, so that opening it asks nothing.
      file.backendData.networking.osc_server_state = "Disabled";
      writeFileSync(show, JSON.stringify(file));
      categoryId = file.showFile.cueCategories[0].id;
      // A request to join waits 15 s for the host's user instead of 45 s, so
      // that one nobody answers runs out within the test.
      host = await startApp({ args: [show], env: { ...home("host", "Zoe"), ORVELLE_TEST_COLLABORATION_ADMISSION_SECONDS: "15" } });
      hostScript = await loaded(host);
      client = await startClient();
    });

    after(async () => {
      await client?.stop();
      await host?.stop();
    });

    it("hosts the saved show from the app bar's collaboration panel", async () => {
      await host.browser.switchToWindow(hostScript);
      await clickOn(host, 'button[aria-label="Collaboration"]');
      await clickOn(host, "button=Host this Show");
      await waitFor(async () => (await ok(host, hostScript, "get_collaboration_role_command")) === "host", "the show was not hosted");
      const address = await ok(host, hostScript, "get_collab_server_socket_address_command");
      assert.match(address, /^0\.0\.0\.0:\d+$/);
      port = Number(address.split(":")[1]);
      await waitFor(
        async () => (await host.browser.$(".collaboration-panel-state").getText()).includes(`Hosting on port ${port}, 0 clients connected`),
        "the panel does not show where the show is hosted",
      );
      await screenshot(host, "host-panel-hosting");
    });

    it("withdraws a request to join that nobody answers, and says so on both sides", async () => {
      await switchToPage(client.browser, WELCOME_PAGE, 60000);
      await clickOn(client, "button*=Join a Collaboration");
      await client.browser.$('//label[contains(., "Address")]/input').setValue(link.host.ip);
      await client.browser.$('//label[contains(., "Port")]/input').setValue(String(port));
      await clickOn(client, '//form[contains(@class,"welcome-join-form")]//button[normalize-space(.)="Join"]');
      // The dialog's own status line, not the status of a field inside it.
      let lastStatus = null;
      const joinStatus = async () => {
        lastStatus = await client.browser.execute(
          () => document.querySelector(".welcome-dialog > [role=status], .welcome-dialog > [role=alert]")?.textContent ?? null,
        );
        return lastStatus;
      };
      const saysStatus = async (text, message) => {
        try {
          await waitFor(async () => (await joinStatus()) === text, message);
        } catch {
          throw new Error(`${message}: its status line said ${JSON.stringify(lastStatus)}`);
        }
      };
      await saysStatus("Waiting for the host to let you in…", "the join dialog did not say it waits");
      await waitFor(async () => (await dialogs(host, hostScript))[0]?.title === "Collaboration Request", "the host was not asked");
      await screenshot(client, "client-join-waiting");
      // Nobody answers: the question goes, and the host's user is told why.
      await waitFor(
        async () => {
          const open = await dialogs(host, hostScript);
          return open.length === 1 && /to join as "Ann" was not answered in time and has been withdrawn\.$/.test(open[0].message);
        },
        "the host's question was not withdrawn with a notice",
        40000,
      );
      await saysStatus("The host did not answer the request to join in time.", "the joining user was not told that the host did not answer");
      await screenshot(client, "client-join-unanswered");
      await ok(host, hostScript, "platform:automation.answer_dialog", { response: "ok" });
      await clickOn(client, '//div[contains(@class,"welcome-dialog-footer")]//button[normalize-space(.)="Close"]');
      assert.equal(await ok(host, hostScript, "get_collaboration_client_count_command"), 0);
    });

    it("is found from the other computer in the join dialog and joined once the host's user admits it", async () => {
      await switchToPage(client.browser, WELCOME_PAGE, 60000);
      await clickOn(client, "button*=Join a Collaboration");
      const found = `//button[contains(@class,"welcome-host")][.//span[normalize-space(.)="${link.host.ip}:${port}"]]`;
      await waitFor(async () => client.browser.$(found).isExisting(), "the host was not found", 40000);
      await screenshot(client, "client-join-dialog");
      await client.browser.$(found).click();
      await admitAnn();
      assert.equal(await ok(client, clientScript, "get_collaboration_role_command"), "client");
      assert.equal(await ok(client, clientScript, "get_effective_username_command"), "Ann");
      await waitFor(
        async () => JSON.stringify(await ok(host, hostScript, "get_active_collaboration_usernames_command")) === '["Ann","Zoe"]',
        "the host never listed both users",
      );
      assert.deepEqual(await cueIds(client, clientScript), await cueIds(host, hostScript));
    });

    it("lists both users as online in the host's panel", async () => {
      await host.browser.switchToWindow(hostScript);
      if (!(await host.browser.$(".collaboration-panel").isExisting())) await clickOn(host, 'button[aria-label="Collaboration"]');
      const rows = () =>
        host.browser.execute(() =>
          [...document.querySelectorAll(".collaboration-user")].map((row) => [
            row.querySelector(".collaboration-user-name").textContent,
            row.querySelector(".collaboration-user-status").textContent,
          ]),
        );
      await waitFor(async () => JSON.stringify(await rows()).includes('["Ann","Online, Editing"]'), "Ann is not listed as online");
      assert.deepEqual(
        (await rows()).filter(([name]) => name === "Ann" || name === "Zoe"),
        [
          ["Ann", "Online, Editing"],
          ["Zoe", "Online, Editing"],
        ],
      );
      assert.match(await host.browser.$(".collaboration-panel-state").getText(), /1 client connected/);
      await screenshot(host, "host-panel-users");
    });

    it("takes edits from either side to the other; both save the same show", async () => {
      const before = (await cueIds(host, hostScript)).length;
      await addCue(host, hostScript);
      await addCue(client, clientScript);
      await waitFor(async () => (await cueIds(host, hostScript)).length === before + 2, "the host did not hold both new cues");
      await waitFor(
        async () => JSON.stringify(await cueIds(client, clientScript)) === JSON.stringify(await cueIds(host, hostScript)),
        "the two shows did not converge",
      );

      const saved = (path) => JSON.parse(readFileSync(path, "utf8")).showFile;
      await ok(host, hostScript, "platform:automation.emit_to_document", { document: 1, event: "SaveShowFile", payload: null });
      await waitFor(() => saved(show).cues.length === before + 2, "the host did not save");
      await ok(client, clientScript, "platform:automation.emit_to_document", { document: 1, event: "SaveShowFile", payload: null });
      await waitFor(async () => (await dialogs(client, clientScript))[0]?.kind === "save", "the client was not asked where to save");
      await ok(client, clientScript, "platform:automation.answer_dialog", { response: "accept", path: clientSave });
      await waitFor(() => {
        try {
          return saved(clientSave).cues.length === before + 2;
        } catch {
          return false;
        }
      }, "the client did not save");
      for (const key of ["cues", "cueCategories", "settings"]) assert.deepEqual(saved(clientSave)[key], saved(show)[key], key);
    });

    it("drops a client killed mid-edit; it joins again and gets the host's current show", async () => {
      await addCue(client, clientScript);
      const app = execFileSync("pgrep", ["-P", String(client.driverPid)]).toString().trim().split("\n")[0];
      process.kill(Number(app), "SIGKILL");
      await waitFor(async () => (await ok(host, hostScript, "get_collaboration_client_count_command")) === 0, "the host kept the dead client");
      assert.deepEqual(await ok(host, hostScript, "get_active_collaboration_usernames_command"), ["Zoe"]);
      await addCue(host, hostScript);
      await client.stop();

      client = await startClient();
      await joinHost();
      await waitFor(
        async () => JSON.stringify(await cueIds(client, clientScript)) === JSON.stringify(await cueIds(host, hostScript)),
        "the rejoined client does not hold the host's show",
      );
    });

    it("ends the client's session with a message when the host stops", async () => {
      assert.equal(await ok(host, hostScript, "stop_collaboration_server_command"), null);
      await waitFor(
        async () => (await dialogs(client, clientScript)).some((d) => d.title === "Session Disconnected"),
        "the client was not told",
      );
      const [told] = await dialogs(client, clientScript);
      assert.equal(told.message, "Server has closed the collaboration session");
      await ok(client, clientScript, "platform:automation.answer_dialog", { response: "ok" });
      await waitFor(async () => (await ok(client, clientScript, "get_collaboration_role_command")) === "none", "the client kept its role");
      assert.equal(await ok(host, hostScript, "get_collaboration_role_command"), "none");
    });
  });
}

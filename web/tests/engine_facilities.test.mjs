// What the pages take from the web engine, held against WebKitGTK itself:
// no engine function is handed on to be called through another object (WebKit
// refuses that where Chromium and Node let it pass), every engine global and
// member the pages' code names exists in the application's own webview, and
// the script window's pop-up messages, which run on the engine's timers, go
// away after their time.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { pollUntil } from "./support/app_suite.mjs";
import { call } from "./support/core_calls.mjs";
import { fixtureShow, openShowInApp } from "./support/fixture_show.mjs";
import { engineUses } from "./support/host_facilities.mjs";

// Read once: the checker takes a while over all the pages.
let uses;
const pageUses = () => (uses ??= engineUses());

describe("the pages' use of the web engine", () => {
  it("calls every engine function in place, never through an object it was stored on", () => {
    assert.deepEqual(pageUses().unbound, []);
  });
});

describe("the web engine of the application", () => {
  let app;
  const browser = () => app.browser;

  before(async () => {
    ({ app } = await openShowInApp(await fixtureShow({ oscServer: false }), { prefix: "engine" }));
    await pollUntil(() => browser().execute(() => document.querySelector("[title='Show File Settings']") !== null), "no app bar", 30000);
  });

  after(async () => {
    await app?.stop();
  });

  it("has every global and member that the pages' code uses", async () => {
    const { globals, members } = pageUses();
    const found = await browser().execute(
      (names, wanted) => {
        // Where an interface's members live at run time: its prototype, and
        // the instance itself where the engine keeps them there (location's
        // fields, a style declaration's properties), or the object of a
        // namespace (CSS, console), or the global scope.
        const instances = { CSSStyleDeclaration: document.documentElement.style };
        const ownersOf = (name) => {
          if (["Window", "globalThis", "WindowOrWorkerGlobalScope"].includes(name)) return [globalThis];
          const single = instances[name] ?? globalThis[name[0].toLowerCase() + name.slice(1)];
          const value = globalThis[name];
          return [typeof value === "function" ? value.prototype : value, single].filter((owner) => owner !== null && typeof owner === "object");
        };
        const missing = names.filter((name) => !(name in globalThis));
        let checked = 0;
        for (const { owners, member } of wanted) {
          const objects = owners.flatMap(ownersOf);
          if (objects.length === 0) continue;
          checked++;
          if (!objects.some((owner) => member in owner)) missing.push(`${owners.join("|")}.${member}`);
        }
        return { missing, checked };
      },
      globals,
      members,
    );
    assert.deepEqual(found.missing, []);
    // The check reached the members, not only their names.
    assert.ok(found.checked > members.length * 0.8, `only ${found.checked} of ${members.length} members could be looked up`);
  });

  // Each event puts one message at the foot of the page; each goes after about three seconds.
  const messages = [
    ["Message", "The lighting desk is online", "The lighting desk is online"],
    ["SuccessMessage", "Exported cue list", "Exported cue list"],
    ["SaveFailure", "disk full", "Error saving file! disk full"],
    ["OpenRenumberCues", null, "No cues selected. Select the cues that you want to renumber first"],
  ];
  it("takes every pop-up message away after its time", async () => {
    const shown = () => browser().execute(() => [...document.querySelectorAll(".page-message-text")].map((e) => e.textContent));
    for (const [event, payload, text] of messages) {
      assert.equal((await call(browser(), "platform:automation.emit_to_document", { document: 1, event, payload })).status, 200);
      await pollUntil(async () => (await shown()).includes(text), `"${text}" never showed`, 5000);
    }
    await pollUntil(async () => (await shown()).length === 0, "the messages stayed", 8000).catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await shown())}`);
    });
  });
});

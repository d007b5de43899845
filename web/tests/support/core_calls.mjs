// Calls into the core from inside a page of the real application, as the
// pages' bridge would: POSTs to /__ipc/<name> (docs/bridge.md). Test-only
// platform operations ("platform:automation.*") exist when the program runs
// with --automation.
import { switchToPage } from "./app_driver.mjs";

// Calls `name` from the current window; resolves to {status, body}.
export async function call(browser, name, args = {}) {
  return browser.executeAsync(
    (command, payload, done) => {
      fetch(`/__ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(payload),
      })
        .then(async (res) => done({ status: res.status, body: await res.json() }))
        .catch((error) => done({ status: -1, body: String(error) }));
    },
    name,
    args,
  );
}

// Starts a call and returns at once; `settled(browser, key)` reads it later.
export async function startCall(browser, key, name, args = {}) {
  await browser.execute(
    (k, command, payload) => {
      window.__calls = window.__calls ?? {};
      window.__calls[k] = { pending: true };
      fetch(`/__ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": "application/json" },
        body: JSON.stringify(payload),
      }).then(async (res) => {
        window.__calls[k] = { status: res.status, body: await res.json() };
      });
    },
    key,
    name,
    args,
  );
}

// Starts a call that closes the window making it (opening a show from it,
// closing it): that window may be gone before the driver hears back.
export async function startCallFromClosingWindow(browser, key, name, args = {}) {
  await startCall(browser, key, name, args).catch((error) => {
    if (!String(error).includes("no such window")) throw error;
  });
}

export async function settled(browser, key, timeout = 10000) {
  let result;
  await browser.waitUntil(
    async () => {
      result = await browser.execute((k) => window.__calls?.[k], key);
      return result && !result.pending;
    },
    { timeout, timeoutMsg: `call ${key} never settled` },
  );
  return result;
}

const blankPage = (label) => `/__automation/blank.html?w=${encodeURIComponent(label)}`;

// Opens a blank page of our own origin in a window with any label, and
// switches to it.
export async function openTestWindow(browser, label) {
  const back = await browser.getWindowHandle();
  const opened = await call(browser, "platform:automation.open_window", { label, page: blankPage(label) });
  if (opened.status !== 200) throw new Error(`could not open ${label}: ${JSON.stringify(opened.body)}`);
  const handle = await switchToPage(browser, blankPage(label));
  await browser.switchToWindow(back);
  return handle;
}

// Records every delivery in window.__got and registers listeners:
// [{event, handler, target}] with target a label or null.
export async function listenIn(browser, handle, listeners) {
  await browser.switchToWindow(handle);
  await browser.execute(() => {
    window.__got = [];
    window.__orvelleDeliverEvent = (name, payload, ids) => window.__got.push({ name, payload: JSON.parse(payload), ids });
  });
  for (const listener of listeners) {
    const answer = await call(browser, "platform:event.listen", listener);
    if (answer.status !== 200) throw new Error(`listen failed: ${JSON.stringify(answer.body)}`);
  }
}

export async function deliveries(browser, handle) {
  await browser.switchToWindow(handle);
  return browser.execute(() => window.__got ?? []);
}

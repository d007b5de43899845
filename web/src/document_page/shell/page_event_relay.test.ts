import { afterEach, describe, expect, it, vi } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { appLogger } from "../../bridge/log/app_logger";
import { PAGE_EVENTS, PageEventRelay } from "./page_event_relay";

afterEach(() => {
  outsideApp();
  vi.restoreAllMocks();
});

const WINDOW = "Document:3-Pdf";

describe("the script window's event relay", () => {
  it("listens to every page event for its own window, and hands each to the handlers in place then", async () => {
    insideApp(WINDOW);
    const core = fakeCore();
    const relay = new PageEventRelay();
    const stop = relay.listen();
    await settle();
    expect([...core.listeners.values()]).toEqual(PAGE_EVENTS.map((event) => ({ event, target: WINDOW })));

    const heard: string[] = [];
    // Before the page shows nobody answers; another window's event never reaches it.
    core.send("Message", "too early", WINDOW);
    const detach = relay.attach({ Message: (text) => heard.push(`page: ${text}`) });
    relay.attach({ Message: (text) => heard.push(`second: ${text}`), Undo: () => heard.push("undo") });
    core.send("Message", "hello", WINDOW);
    core.send("Message", "elsewhere", "Document:4-Pdf");
    core.send("Undo", null, WINDOW);
    detach();
    core.send("Message", "after", WINDOW);
    expect(heard).toEqual(["page: hello", "second: hello", "undo", "second: after"]);

    stop();
    await settle();
    expect(core.listeners.size).toBe(0);
  });

  it("keeps handing an event on when one handler fails, and logs the failure", async () => {
    insideApp(WINDOW);
    const core = fakeCore();
    const logged = vi.spyOn(appLogger, "error").mockImplementation(() => undefined);
    const relay = new PageEventRelay();
    relay.listen();
    await settle();
    const heard: string[] = [];
    relay.attach({
      ZoomIn: () => {
        throw new Error("broken");
      },
    });
    relay.attach({ ZoomIn: () => heard.push("zoomed") });
    core.send("ZoomIn", null, WINDOW);
    expect(heard).toEqual(["zoomed"]);
    expect(logged).toHaveBeenCalledWith("Handling ZoomIn failed:", expect.any(Error));
  });

  it("listens once however often asked, until stopped", async () => {
    insideApp(WINDOW);
    const core = fakeCore();
    const relay = new PageEventRelay();
    const stop = relay.listen();
    relay.listen()();
    await settle();
    expect(core.named("platform:event.listen")).toHaveLength(PAGE_EVENTS.length);
    expect(core.listeners.size).toBe(PAGE_EVENTS.length);
    stop();
    relay.listen();
    await settle();
    expect(core.listeners.size).toBe(PAGE_EVENTS.length);
  });

  it("stopped before the core answered, ends every listener once registered", async () => {
    insideApp(WINDOW);
    const core = fakeCore();
    const stop = new PageEventRelay().listen();
    stop();
    await settle();
    expect(core.named("platform:event.listen")).toHaveLength(PAGE_EVENTS.length);
    expect(core.listeners.size).toBe(0);
  });
});

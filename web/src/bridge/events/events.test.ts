import { afterEach, describe, expect, it, vi } from "vitest";

import { deliverRaw, fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { appEmit, appEmitTo, appListen } from "../app_events";
import { APP_EVENTS, crdtUpdateEvent, isAppEvent } from "./catalogue";

afterEach(outsideApp);

// The listener ids the page gave the core, in the order it registered them.
const registeredIds = (core: ReturnType<typeof fakeCore>) =>
  core.named("platform:event.listen").map((c) => (c.args as { handler: number }).handler);

describe("the event catalogue", () => {
  it("lists the core's 47 catalogue names once each, in the core's order", () => {
    expect(APP_EVENTS).toHaveLength(47);
    expect(new Set(APP_EVENTS).size).toBe(47);
    expect(APP_EVENTS.slice(0, 3)).toEqual(["GotoCue", "Undo", "Redo"]);
    expect(APP_EVENTS.at(-1)).toBe("LoadFile");
  });

  it("tells catalogue names from streams and other words", () => {
    expect(["ThemeChange", "crdt_update_1", "toString", "themechange"].map(isAppEvent)).toEqual([true, false, false, false]);
    expect(crdtUpdateEvent(17)).toBe("crdt_update_17");
  });
});

describe("events inside the application", () => {
  it("registers each listener with the core, for its target, and ends it on removal", async () => {
    insideApp("Welcome");
    const core = fakeCore();
    const heard: unknown[] = [];
    const stop = await appListen("RecentFilesChange", (e) => heard.push(e.payload), { target: "Welcome" });
    const [listen] = core.named("platform:event.listen");
    const handler = (listen?.args as { handler: number }).handler;
    expect(listen?.args).toEqual({ event: "RecentFilesChange", handler, target: "Welcome" });

    core.send("RecentFilesChange", [{ path: "/a.shw", status: "missing" }]);
    stop();
    stop();
    deliverRaw("RecentFilesChange", "[]", [handler]);

    expect(heard).toEqual([[{ path: "/a.shw", status: "missing" }]]);
    await settle();
    expect(core.named("platform:event.unlisten").map((c) => c.args)).toEqual([{ event: "RecentFilesChange", handler }]);
  });

  it("hands an event to exactly the listeners the core names, with byte fields as Uint8Array", async () => {
    insideApp("Document:2-Pdf");
    const core = fakeCore();
    const heard: string[] = [];
    await appListen("ServerStatusUpdate", (e) => heard.push(`first:${e.payload}`));
    await appListen("ServerStatusUpdate", (e) => heard.push(`second:${e.payload}`));
    const updates: unknown[] = [];
    await appListen("crdt_update_2", (e) => updates.push(e.payload.update));
    const [first, second, crdt] = registeredIds(core);

    deliverRaw("ServerStatusUpdate", "true", [second]);
    deliverRaw("ServerStatusUpdate", "false", [first, second]);
    deliverRaw("ServerStatusUpdate", "true", []);
    deliverRaw("ServerStatusUpdate", "true", [crdt, 99_999, String(first)]); // another event's, unknown, not a number
    deliverRaw("ServerStatusUpdate", "true", undefined);
    deliverRaw("crdt_update_2", '{"update":{"$bytes":"AQI="},"vv":{"$bytes":""},"protocolVersion":1}', [crdt]);

    expect(heard).toEqual(["second:true", "first:false", "second:false"]);
    expect(updates).toEqual([new Uint8Array([1, 2])]);
  });

  it("rejects the listen when the core refuses it, and keeps nothing", async () => {
    insideApp("Welcome");
    const core = fakeCore({
      "platform:event.listen": () => {
        throw "Illegal event name: a b";
      },
    });
    const handler = vi.fn();
    await expect(appListen("Message", handler)).rejects.toBe("Illegal event name: a b");
    const refused = (core.calls[0]?.args as { handler: number }).handler;
    deliverRaw("Message", '"x"', [refused]);
    expect(handler).not.toHaveBeenCalled();
    expect(core.calls).toHaveLength(1);
  });

  it("keeps delivering when a payload is unreadable or a listener throws", async () => {
    insideApp("Welcome");
    const fakeCoreOf = fakeCore();
    const heard: unknown[] = [];
    await appListen("Message", () => {
      throw new Error("listener broke");
    });
    await appListen("Message", (e) => heard.push(e.payload));
    const ids = registeredIds(fakeCoreOf);
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    deliverRaw("Message", "{not json", ids);
    deliverRaw("Message", '{"$bytes":"%%"}', ids);
    deliverRaw("Message", '"hello"', ids);
    expect(errors).toHaveBeenCalledTimes(3);
    errors.mockRestore();
    expect(heard).toEqual(["hello"]);
  });

  it("sends events through the core with byte values as base64", async () => {
    insideApp("Document:1-Widgets");
    const core = fakeCore({ "platform:event.emit": () => null, "platform:event.emit_to": () => null });
    await appEmit("ExternalPdfCommand", { command: "goto", data: new Uint8Array([255]) });
    await appEmitTo("Document:1-Pdf", "Message", "hi");
    expect(core.calls.map((c) => [c.command, c.args])).toEqual([
      ["platform:event.emit", { event: "ExternalPdfCommand", payload: { command: "goto", data: { $bytes: "/w==" } } }],
      ["platform:event.emit_to", { target: "Document:1-Pdf", event: "Message", payload: "hi" }],
    ]);
  });
});

describe("events outside the application", () => {
  it("keeps them in the page: a page hears what it sends, whatever label it names", async () => {
    outsideApp();
    const heard: unknown[] = [];
    const stop = await appListen("Message", (e) => heard.push(e.payload), { target: "Document:1-Pdf" });
    await appEmitTo("Document:7-Widgets", "Message", "to another label");
    await appEmit("Message", "to all");
    stop();
    await appEmit("Message", "after removal");
    expect(heard).toEqual(["to another label", "to all"]);
  });
});

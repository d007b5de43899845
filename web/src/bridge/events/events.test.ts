import { afterEach, beforeAll, describe, expect, it } from "vitest";

import { loadCommonModule, type CommonModule } from "../../common/module";
import { loadWasmModule, wasmModuleExists } from "../../test-support/wasm";
import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { appEmit, appEmitTo, appListen } from "../app_events";
import { APP_EVENTS, crdtUpdateEvent, isAppEvent } from "./catalogue";
import { listenerMatches, sentToFrom } from "./target_match";

afterEach(outsideApp);

type Deliver = (name: string, payloadJson: unknown, sentTo?: unknown) => void;
const deliver: Deliver = (...args) => (globalThis as unknown as { __orvelleDeliverEvent: Deliver }).__orvelleDeliverEvent(...args);

const coreForEvents = () =>
  fakeCore({
    "platform:event.listen": () => null,
    "platform:event.unlisten": () => null,
    "platform:event.emit": () => null,
    "platform:event.emit_to": () => null,
  });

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

describe.skipIf(!wasmModuleExists("orvelle_common_wasm"))("which listeners an event reaches", () => {
  beforeAll(async () => {
    await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });

  const toAll = null;
  const toDocument = (document: number) => ({ document });
  it.each([
    // listener target, sent to, reaches
    [null, toAll, true],
    [null, "Document:9-Pdf", true],
    [null, toDocument(2), true],
    ["Welcome", toAll, true],
    ["Document:1-Pdf", "Document:1-Pdf", true],
    ["Document:1-Pdf", "Document:1-Widgets", false],
    ["Document:2-Widgets", toDocument(2), true],
    ["Document:12-Pdf", toDocument(2), false],
    ["Welcome", toDocument(2), false],
    ["MobileMain", toDocument(1), true],
    ["MobileMain", toDocument(2), false],
    ["Document:02-OscLog", toDocument(2), true],
    ["Documentation", toDocument(1), false],
    ["not a label", toDocument(1), false],
    ["Document:1-Pdf", 42, false],
    [null, 42, true],
  ])("a listener for %j hears an event sent to %j: %j", (target, sentTo, reaches) => {
    expect(listenerMatches(target, sentToFrom(sentTo))).toBe(reaches);
  });

  it("delivers to the matching listeners only, with byte fields as Uint8Array", async () => {
    insideApp("Document:2-Pdf");
    coreForEvents();
    const heard: string[] = [];
    await appListen("ServerStatusUpdate", (e) => heard.push(`own:${e.payload}`), { target: "Document:2-Pdf" });
    await appListen("ServerStatusUpdate", (e) => heard.push(`any:${e.payload}`));
    let update: unknown;
    await appListen("crdt_update_2", (e) => (update = e.payload.update));

    deliver("ServerStatusUpdate", "true", { document: 2 });
    deliver("ServerStatusUpdate", "false", { document: 12 });
    deliver("ServerStatusUpdate", "true", "Document:2-Widgets");
    deliver("crdt_update_20", '{"update":{"$bytes":"AQ=="}}', null);
    deliver("crdt_update_2", '{"update":{"$bytes":"AQI="},"vv":{"$bytes":""},"protocolVersion":1}', null);

    expect(heard).toEqual(["own:true", "any:true", "any:false", "any:true"]);
    expect(update).toEqual(new Uint8Array([1, 2]));
  });
});

describe("events inside the application", () => {
  it("registers each listener with the core and ends it on removal", async () => {
    insideApp("Welcome");
    const core = coreForEvents();
    const heard: unknown[] = [];
    const stop = await appListen("RecentFilesChange", (e) => heard.push(e.payload), { target: "Welcome" });
    const [listen] = core.named("platform:event.listen");
    expect(listen?.args).toEqual({ event: "RecentFilesChange", target: "Welcome", id: expect.any(Number) });

    deliver("RecentFilesChange", '[{"path":"/a.shw","status":"missing"}]', null);
    stop();
    stop();
    deliver("RecentFilesChange", "[]", null);

    expect(heard).toEqual([[{ path: "/a.shw", status: "missing" }]]);
    await settle();
    expect(core.named("platform:event.unlisten").map((c) => c.args)).toEqual([
      { event: "RecentFilesChange", id: (listen?.args as { id: number }).id },
    ]);
  });

  it("rejects the listen when the core refuses it, and keeps nothing", async () => {
    insideApp("Welcome");
    const core = fakeCore({});
    await expect(appListen("Message", () => undefined)).rejects.toBe("Command platform:event.listen not found");
    expect(core.calls).toHaveLength(1);
  });

  it("keeps delivering when a payload is unreadable or a listener throws", async () => {
    insideApp("Welcome");
    coreForEvents();
    const heard: unknown[] = [];
    await appListen("Message", () => {
      throw new Error("listener broke");
    });
    await appListen("Message", (e) => heard.push(e.payload));
    const quiet = console.error;
    console.error = () => undefined;
    deliver("Message", "{not json", null);
    deliver("Message", '"hello"', null);
    console.error = quiet;
    expect(heard).toEqual(["hello"]);
  });

  it("sends events through the core with byte values as base64", async () => {
    insideApp("Document:1-Widgets");
    const core = coreForEvents();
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

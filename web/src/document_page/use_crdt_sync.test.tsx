// @vitest-environment jsdom
import { render } from "@testing-library/react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";

import { loadCommonModule, type CommonModule } from "../common/module";
import { setEventBus } from "../bridge/events/current_bus";
import { insideApp, outsideApp, fakeCore as fakeTransport } from "../test-support/shell";
import { loadWasmModule, wasmModuleExists } from "../test-support/wasm";
import { ReplicaContext } from "./hooks";
import { skipReason, wasmAvailable, writableReplica } from "../replica/testing/fixture";
import { CrdtSyncController, documentNumberOfLabel } from "./use_crdt_sync";

const haveModules = wasmAvailable && wasmModuleExists("orvelle_common_wasm");

describe.skipIf(!haveModules)(`the synchronisation component ${skipReason}`, () => {
  beforeAll(async () => {
    await loadCommonModule(() => loadWasmModule<CommonModule>("orvelle_common_wasm"));
  });
  afterEach(() => {
    outsideApp();
    vi.restoreAllMocks();
  });

  it.each([
    { label: "Document:3-Widgets", number: 3 },
    { label: "MobileMain", number: 1 },
    { label: "Welcome", number: undefined },
    { label: "Document:x", number: undefined },
  ])("the window $label serves document $number", ({ label, number }) => {
    vi.spyOn(console, "error").mockImplementation(() => undefined);
    expect(documentNumberOfLabel(label)).toBe(number);
  });

  it("inside the application listens for its document's updates and loads both snapshots", async () => {
    insideApp("Document:4-Pdf");
    const listened: string[] = [];
    setEventBus({
      listen: async (event) => {
        listened.push(event);
        return () => undefined;
      },
      emit: async () => undefined,
      emitTo: async () => undefined,
    });
    const core = fakeTransport({
      get_effective_username_command: () => null,
      get_crdt_snapshot_command: () => new Uint8Array(),
    });
    const { replica } = await writableReplica();
    const states: boolean[] = [];
    const view = render(
      <ReplicaContext.Provider value={replica}>
        <CrdtSyncController setCrdtInitialized={(ready) => states.push(ready)} />
      </ReplicaContext.Provider>,
    );
    await vi.waitFor(() => expect(states).toEqual([false, true]));
    expect(listened).toEqual(["crdt_update_4"]);
    expect(core.named("get_crdt_snapshot_command").map((c) => (c.args as { docKind: string }).docKind)).toEqual([
      "show",
      "session",
    ]);
    view.unmount();
  });
});

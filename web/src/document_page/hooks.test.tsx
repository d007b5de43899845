// @vitest-environment jsdom
import { act, render, screen } from "@testing-library/react";
import { useEffect } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ReplicaContext, selectionEqual, useSelection, useShow, useShowActions } from "./hooks";
import { useStoreSlice } from "./page_services";
import { SharedLibraryGate } from "./SharedLibraryGate";
import { Store } from "./window_state/store";
import { cue, LX } from "../replica/testing/builders";
import { FAKE_DEFAULT_CATEGORIES } from "../replica/testing/fake_shared_library";
import { skipReason, wasmAvailable, writableReplica, type Fixture } from "../replica/testing/fixture";
import { appLogger } from "../bridge/log/app_logger";

describe("selector equality", () => {
  it.each([
    { a: [1, "x"], b: [1, "x"], equal: true },
    { a: [{}], b: [{}], equal: false },
    { a: { x: 1 }, b: { x: 1 }, equal: true },
    { a: { x: 1 }, b: { x: 1, y: undefined }, equal: false },
    { a: [1], b: { 0: 1 }, equal: false },
    { a: Number.NaN, b: Number.NaN, equal: true },
  ])("$a and $b: $equal", ({ a, b, equal }) => {
    expect(selectionEqual(a, b)).toBe(equal);
  });
});

describe("a slice of a page store", () => {
  it("reads a store that starts without a value, and follows it", () => {
    const store = new Store<Uint8Array | undefined>(undefined);
    const whole = (value: Uint8Array | undefined) => value;
    function Length() {
      return <p>{useStoreSlice(store, whole)?.length ?? "none"}</p>;
    }
    const { unmount } = render(<Length />);
    expect(screen.getByText("none")).toBeTruthy();
    act(() => store.update(() => new Uint8Array(3)));
    expect(screen.getByText("3")).toBeTruthy();
    unmount();
  });
});

describe("the WebAssembly gate", () => {
  afterEach(() => vi.restoreAllMocks());

  it("shows only the waiting text until loading finishes", async () => {
    let finish: () => void = () => undefined;
    const load = () => new Promise<void>((done) => (finish = done));
    render(
      <SharedLibraryGate load={load}>
        <p>content</p>
      </SharedLibraryGate>,
    );
    expect(document.body.textContent).toBe("Initializing...");
    await act(async () => finish());
    expect(screen.getByText("content")).toBeTruthy();
  });

  it("logs a failure and stays on the waiting text", async () => {
    const error = vi.spyOn(appLogger, "error").mockImplementation(() => undefined);
    const failure = new Error("no wasm");
    render(
      <SharedLibraryGate load={() => Promise.reject(failure)}>
        <p>content</p>
      </SharedLibraryGate>,
    );
    await act(async () => undefined);
    expect(error).toHaveBeenCalledWith("Failed to load WASM:", failure);
    expect(document.body.textContent).toContain("Initializing...");
  });
});

describe.skipIf(!wasmAvailable)(`hooks over the replica ${skipReason}`, () => {
  let f: Fixture;
  beforeEach(async () => {
    f = await writableReplica();
    f.replica.writeShow((draft) => {
      draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
      draft.cues = [cue("a", { cueDestination: { cueId: "b" } }), cue("b"), cue("c")];
    }, "exclude-undo:test");
  });

  it("wakes a component only when its own slice changes", () => {
    const renders: string[][] = [];
    function Numbers() {
      const numbers = useShow((show) => show.cues.map((c) => c.cueNumber));
      useEffect(() => void renders.push(numbers));
      return null;
    }
    render(
      <ReplicaContext.Provider value={f.replica}>
        <Numbers />
      </ReplicaContext.Provider>,
    );
    act(() => f.replica.writeShow((draft) => void (draft.cues[0]!.cueNotes = "only a note")));
    act(() => f.replica.writeShow((draft) => void (draft.cues[0]!.cueNumber = "1")));
    expect(renders).toEqual([
      ["a", "b", "c"],
      ["1", "b", "c"],
    ]);
  });

  it("selects whole linked groups in performance mode and single cues in edit mode", () => {
    let current: ReturnType<typeof useSelection> | undefined;
    let actions: ReturnType<typeof useShowActions> | undefined;
    function Probe() {
      current = useSelection();
      actions = useShowActions();
      return null;
    }
    render(
      <ReplicaContext.Provider value={f.replica}>
        <Probe />
      </ReplicaContext.Provider>,
    );
    act(() => current!.toggleSelectCue("b"));
    expect(current!.selected).toEqual(["b"]);
    act(() => actions!.setShowViewMode("performanceMode"));
    expect(current!.selected).toEqual([]);
    act(() => current!.toggleSelectCue("b"));
    expect(current!.selected).toEqual(["a", "b"]);
    act(() => current!.toggleSelectCue("a"));
    expect(current!.selected).toEqual([]);
    act(() => current!.setSelectedCues(["c", "a"]));
    expect(current!.selected).toEqual(["a", "b", "c"]);
    act(() => current!.deselectCues(["b"]));
    expect(current!.selected).toEqual(["c"]);
    expect(f.replica.readShow().cueCategories[0]!.id).toBe(LX);
  });
});

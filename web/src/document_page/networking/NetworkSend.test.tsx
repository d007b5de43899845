// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";

import { ReplicaContext } from "../hooks";
import { createPageServices, PageServicesContext } from "../page_services";
import { cue } from "../../replica/testing/builders";
import { FAKE_DEFAULT_CATEGORIES } from "../../replica/testing/fake_shared_library";
import { skipReason, wasmAvailable, writableReplica, type Fixture } from "../../replica/testing/fixture";
import { NetworkSend } from "./NetworkSend";

afterEach(cleanup);

describe.skipIf(!wasmAvailable)(`the Network Send settings ${skipReason}`, () => {
  let f: Fixture;
  const services = createPageServices();
  const schedule = vi.spyOn(services.warnings, "schedule").mockImplementation(() => undefined);

  beforeEach(async () => {
    schedule.mockClear();
    f = await writableReplica();
    f.replica.writeShow((draft) => {
      draft.cueCategories = structuredClone(FAKE_DEFAULT_CATEGORIES);
      draft.settings.networkDestinations = [
        { id: "1", name: "Lights", ipAddress: "10.0.0.9", port: 53000 },
        { id: "2", name: "Sound", ipAddress: null, port: null },
      ];
      draft.cues = [cue("a", { cueExtensions: [{ osc: { networkDestinationId: "2", sendString: "/go" } }] })];
    }, "exclude-undo:test");
    render(
      <ReplicaContext.Provider value={f.replica}>
        <PageServicesContext.Provider value={services}>
          <NetworkSend />
        </PageServicesContext.Provider>
      </ReplicaContext.Provider>,
    );
  });

  const stored = () => f.replica.readShow().settings.networkDestinations;
  const row = (index: number) => within(screen.getAllByRole("row")[index + 1]!);
  const leave = (input: HTMLElement, value: string) => {
    fireEvent.change(input, { target: { value } });
    fireEvent.keyDown(input, { key: "Enter" });
    fireEvent.blur(input);
  };

  it("writes each field on leaving it: blank names, empty addresses and ports as the show keeps them", () => {
    leave(row(1).getByLabelText("Name"), "  ");
    leave(row(0).getByLabelText("IP Address"), "");
    leave(row(1).getByLabelText("IP Address"), "300.1.1.1");
    leave(row(0).getByLabelText("Port"), "8000a");
    leave(row(1).getByLabelText("Port"), "65535");
    expect(stored()).toEqual([
      { id: "1", name: "Lights", ipAddress: null, port: null },
      { id: "2", name: "Destination 2", ipAddress: "300.1.1.1", port: 65535 },
    ]);
    // A wrong address is kept as typed but marked.
    expect(row(1).getByRole("img", { name: "Invalid IP Address" })).toBeTruthy();
    expect((row(1).getByLabelText("Name") as HTMLInputElement).value).toBe("Destination 2");
    expect((row(0).getByLabelText("Port") as HTMLInputElement).value).toBe("");
  });

  it("marks wrong text while it is typed and follows changes made elsewhere", () => {
    fireEvent.change(row(0).getByLabelText("Port"), { target: { value: "70000" } });
    expect(row(0).getByRole("img", { name: "Invalid Port" })).toBeTruthy();
    fireEvent.change(row(0).getByLabelText("IP Address"), { target: { value: "10.0.0" } });
    expect(row(0).getByRole("img", { name: "Invalid IP Address" })).toBeTruthy();
    act(() => f.replica.writeShow((draft) => void (draft.settings.networkDestinations[1]!.name = "FOH"), "exclude-undo:test"));
    expect((row(1).getByLabelText("Name") as HTMLInputElement).value).toBe("FOH");
  });

  it("adds, deletes (leaving cues without that destination) and moves destinations by dragging", () => {
    act(() => fireEvent.click(screen.getByRole("button", { name: "Add Network Destination" })));
    const added = stored()[2]!.id;
    expect(stored()[2]).toEqual({ id: added, name: `Destination ${added}`, ipAddress: null, port: null });

    fireEvent.dragStart(row(2).getByLabelText("Move destination"));
    fireEvent.drop(screen.getAllByRole("row")[1]!);
    expect(stored().map((d) => d.id)).toEqual([added, "1", "2"]);

    act(() => fireEvent.click(row(2).getByRole("button", { name: "Delete destination" })));
    expect(stored().map((d) => d.id)).toEqual([added, "1"]);
    expect(f.replica.readShow().cues[0]!.cueExtensions[0]!.osc).toMatchObject({ networkDestinationId: null });
    expect(schedule).toHaveBeenCalledTimes(1);

    // A drop without a drag moves nothing.
    fireEvent.drop(screen.getAllByRole("row")[1]!);
    expect(stored().map((d) => d.id)).toEqual([added, "1"]);
  });
});

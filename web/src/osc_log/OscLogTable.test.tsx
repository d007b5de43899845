// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import type { OscLogEntry, OscSendLogEntry } from "../bridge/payloads";
import { fakeCore, insideApp, outsideApp, settle } from "../test-support/shell";
import { formatLogTime, MAX_LOG_ROWS } from "./osc_log_model";
import { OscLogTable } from "./OscLogTable";
import { SHOW_UPDATES_EVERY_MS } from "./use_osc_log";

const LABEL = "Document:1-OscLog";

afterEach(() => {
  cleanup();
  outsideApp();
  vi.useRealTimers();
});

const received = (message: string, status: OscLogEntry["status"] = "success"): OscLogEntry => ({
  message,
  sourceAddress: "10.0.0.5:53000",
  timestamp: 1700000000123,
  status,
});

async function shown(core: ReturnType<typeof fakeCore>, ui: JSX.Element) {
  render(ui);
  await act(settle);
  return core;
}

const rows = () => screen.queryAllByRole("row").slice(1);

describe("the OSC log table", () => {
  it("loads the log once, then shows each update whole, as text", async () => {
    insideApp(LABEL);
    const core = await shown(
      fakeCore({ get_osc_message_log_command: () => [received("/orvelle/go")] }),
      <OscLogTable title="OSC Log - Incoming" />,
    );
    expect(core.named("get_osc_message_log_command")).toHaveLength(1);
    expect(rows()).toHaveLength(1);

    const hostile = received('/orvelle/x "<img src=x onerror=alert(1)>"', "ignored");
    act(() => void core.send("osc_log_message", [received("/orvelle/go"), hostile], LABEL));
    expect(rows()).toHaveLength(2);
    expect(screen.getByText('/orvelle/x "<img src=x onerror=alert(1)>"')).toBeTruthy();
    expect(document.querySelector("img")).toBeNull();
    expect(screen.getByLabelText("Ignored").textContent).toBe("—");
    // Another document's log window is not this one.
    act(() => void core.send("osc_log_message", [], "Document:2-OscLog"));
    expect(rows()).toHaveLength(2);
  });

  it("loads the log only once it listens to the updates, so that a message logged as it starts is not missed", async () => {
    insideApp(LABEL);
    const listening: boolean[] = [];
    const core: ReturnType<typeof fakeCore> = fakeCore({
      get_osc_message_log_command: () => {
        listening.push([...core.listeners.values()].some(({ event, target }) => event === "osc_log_message" && target === LABEL));
        return [received("/orvelle/go")];
      },
    });
    await shown(core, <OscLogTable />);
    expect(listening).toEqual([true]);
    expect(rows()).toHaveLength(1);
  });

  it("keeps only the newest rows of however long a log it is sent, in order", async () => {
    insideApp(LABEL);
    const core = await shown(fakeCore({ get_osc_message_log_command: () => [] }), <OscLogTable />);
    const flood = Array.from({ length: 500 }, (_, n) => received(`/orvelle/go ${n}`));
    act(() => void core.send("osc_log_message", flood, LABEL));
    const shownRows = rows();
    expect(shownRows).toHaveLength(MAX_LOG_ROWS);
    expect(shownRows[0]!.textContent).toContain("/orvelle/go 400");
    expect(shownRows.at(-1)!.textContent).toContain("/orvelle/go 499");
  });

  it("shows an update at once, and of those that follow it closely the newest, once its time is up", async () => {
    insideApp(LABEL);
    const core = await shown(fakeCore({ get_osc_message_log_command: () => [] }), <OscLogTable />);
    vi.useFakeTimers();
    const newest = () => rows().map((row) => row.textContent?.match(/\/orvelle\/go \d+/)?.[0]);
    act(() => void core.send("osc_log_message", [received("/orvelle/go 1")], LABEL));
    expect(newest()).toEqual(["/orvelle/go 1"]);
    await act(() => vi.advanceTimersByTimeAsync(20));
    act(() => void core.send("osc_log_message", [received("/orvelle/go 2")], LABEL));
    act(() => void core.send("osc_log_message", [received("/orvelle/go 2"), received("/orvelle/go 3")], LABEL));
    expect(newest()).toEqual(["/orvelle/go 1"]);
    await act(() => vi.advanceTimersByTimeAsync(SHOW_UPDATES_EVERY_MS - 21));
    expect(newest()).toEqual(["/orvelle/go 1"]);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(newest()).toEqual(["/orvelle/go 2", "/orvelle/go 3"]);
    // A quiet log shows the next one at once again.
    await act(() => vi.advanceTimersByTimeAsync(SHOW_UPDATES_EVERY_MS));
    act(() => void core.send("osc_log_message", [], LABEL));
    expect(screen.getByText("No OSC messages received yet.")).toBeTruthy();
  });

  it("brings a row shown before to its new entry: outcome, time, peer and message", async () => {
    insideApp(LABEL);
    const core = await shown(fakeCore({ get_osc_message_log_command: () => [received("/orvelle/go 1")] }), <OscLogTable />);
    const later: OscLogEntry = { message: "/orvelle/nothing", sourceAddress: "10.0.0.9:9000", timestamp: 1700000042456, status: { error: "Unknown" } };
    vi.useFakeTimers();
    await act(() => vi.advanceTimersByTimeAsync(SHOW_UPDATES_EVERY_MS));
    act(() => void core.send("osc_log_message", [later, received("/orvelle/go 1")], LABEL));
    const [first, second] = rows();
    expect(first!.querySelector("[role=button], button")?.getAttribute("aria-label")).toMatch(/^Error: Unknown/);
    expect([...first!.children].slice(1).map((cell) => cell.textContent)).toEqual([
      formatLogTime(1700000042456),
      "10.0.0.9:9000",
      "/orvelle/nothing",
    ]);
    expect(second!.textContent).toContain("/orvelle/go 1");
    expect(second!.querySelector("[aria-label=Handled]")).not.toBeNull();
  });

  it("shows nothing while its page is not seen, and the newest update once it is", async () => {
    insideApp(LABEL);
    const core = await shown(fakeCore({ get_osc_message_log_command: () => [] }), <OscLogTable />);
    const newest = () => rows().map((row) => row.textContent?.match(/\/orvelle\/go \d+/)?.[0]);
    const seen = (visibility: DocumentVisibilityState) => {
      Object.defineProperty(document, "visibilityState", { value: visibility, configurable: true });
      act(() => void document.dispatchEvent(new Event("visibilitychange")));
    };
    try {
      seen("hidden");
      act(() => void core.send("osc_log_message", [received("/orvelle/go 1")], LABEL));
      act(() => void core.send("osc_log_message", [received("/orvelle/go 1"), received("/orvelle/go 2")], LABEL));
      expect(rows()).toHaveLength(0);
      seen("visible");
      expect(newest()).toEqual(["/orvelle/go 1", "/orvelle/go 2"]);
    } finally {
      Object.defineProperty(document, "visibilityState", { value: "visible", configurable: true });
    }
  });

  it("shows the empty text of its mode with Clear disabled", async () => {
    insideApp("Document:1-OutgoingOscLog");
    await shown(fakeCore({ get_osc_send_log_command: () => [] }), <OscLogTable mode="outgoing" />);
    expect(screen.getByText("No OSC messages sent yet.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Clear" }) as HTMLButtonElement).disabled).toBe(true);
    expect(screen.queryByRole("table")).toBeNull();
  });

  it("clears through the core and reads Clearing... meanwhile", async () => {
    insideApp(LABEL);
    let finish: (value: null) => void = () => undefined;
    const core = await shown(
      fakeCore({
        get_osc_message_log_command: () => [received("/orvelle/go")],
        clear_osc_message_log_command: () => new Promise((done) => (finish = done)),
      }),
      <OscLogTable />,
    );
    fireEvent.click(screen.getByRole("button", { name: "Clear" }));
    await act(settle);
    const button = screen.getByRole("button", { name: "Clearing..." }) as HTMLButtonElement;
    expect(button.disabled).toBe(true);
    act(() => void core.send("osc_log_message", [], LABEL));
    await act(async () => {
      finish(null);
      await settle();
    });
    expect(screen.getByText("No OSC messages received yet.")).toBeTruthy();
  });

  it("marks a sent error reply as an error and copies its text, saying so for two seconds", async () => {
    insideApp("Document:1-OutgoingOscLog");
    const copied: string[] = [];
    Object.defineProperty(navigator, "clipboard", {
      value: { writeText: (text: string) => (copied.push(text), Promise.resolve()) },
      configurable: true,
    });
    const reply: OscSendLogEntry = {
      message: '/orvelle/error "Cue not found"',
      destination: "10.0.0.5:53000",
      timestamp: 1700000000123,
      status: "success",
      errorMessage: "Cue not found",
    };
    await shown(fakeCore({ get_osc_send_log_command: () => [reply] }), <OscLogTable mode="outgoing" />);
    expect(screen.queryByLabelText("Handled")).toBeNull();
    const icon = screen.getByRole("button", { name: /^Error: Cue not found/ });
    fireEvent.focus(icon);
    expect(screen.getByRole("tooltip").textContent).toBe("Cue not found");
    vi.useFakeTimers();
    await act(async () => {
      fireEvent.click(icon);
      await vi.advanceTimersByTimeAsync(0);
    });
    expect(copied).toEqual(["Cue not found"]);
    expect(screen.getByRole("tooltip").textContent).toBe("Copied to clipboard");
    await act(() => vi.advanceTimersByTimeAsync(2000));
    expect(screen.getByRole("tooltip").textContent).toBe("Cue not found");
  });

  it("offers the mode switch only in an editable widget", async () => {
    insideApp("Document:1-Widgets");
    fakeCore({ get_osc_message_log_command: () => [] });
    const chosen: string[] = [];
    const { rerender } = render(<OscLogTable widgetId="w1" editable onChooseMode={(m) => chosen.push(m)} />);
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: "OSC log settings" }));
    expect(screen.getByRole("radio", { name: "Incoming" }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("radio", { name: "Incoming" }));
    expect(screen.queryByRole("radiogroup")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "OSC log settings" }));
    fireEvent.click(screen.getByRole("radio", { name: "Outgoing" }));
    expect(chosen).toEqual(["outgoing"]);
    rerender(<OscLogTable widgetId="w1" editable={false} />);
    expect(screen.queryByRole("button", { name: "OSC log settings" })).toBeNull();
  });
});

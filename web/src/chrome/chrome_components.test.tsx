// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";

import { appEmitTo } from "../bridge/app_events";
import { appInvoke } from "../bridge/app_invoke";
import type { Platform } from "../bridge/shell_info";
import { fakeCore, insideApp, outsideApp, settle } from "../test-support/shell";
import { AppShell } from "./AppShell";
import { DocumentWindowStateTracker } from "./DocumentWindowStateTracker";
import { SeamlessTitleBar } from "./SeamlessTitleBar";
import { usePdfContentThemePreference } from "./theme";
import { useWindowTitle } from "./use_window_title";

type Core = ReturnType<typeof fakeCore>;
// The core sends an event to all windows (null) or to one window's label.
const send = (core: Core, event: string, payload: unknown, to: string | null = null) =>
  act(() => {
    core.send(event, payload, to);
  });

afterEach(() => {
  cleanup();
  outsideApp();
  vi.useRealTimers();
});

// A core that accepts listeners and window operations; `answers` adds or overrides commands.
function appCore(label: string, platform: Platform, answers: Record<string, () => unknown> = {}) {
  insideApp(label, platform);
  return fakeCore({
    "platform:window.is_maximized": () => false,
    "platform:window.minimize": () => null,
    "platform:window.toggle_maximize": () => null,
    "platform:window.close": () => null,
    "platform:window.start_dragging": () => null,
    get_theme_value: () => "system",
    ...answers,
  });
}

describe("the failure pop-up", () => {
  it("shows each failure as text, replaces it with the next, and hides after 3 seconds", async () => {
    outsideApp();
    vi.useFakeTimers();
    render(<AppShell><p>content</p></AppShell>);
    await act(() => vi.advanceTimersByTimeAsync(0));

    await act(() => appInvoke("get_theme_value").then(() => appEmitTo("Document:1-Pdf", "FailureMessage", "Error: <b>bold</b>")));
    expect(screen.getByRole("alert").textContent).toContain("Error: <b>bold</b>");
    expect(screen.getByRole("alert").querySelector("b")).toBeNull();

    await act(() => vi.advanceTimersByTimeAsync(2000));
    await act(() => appEmitTo("Document:1-Pdf", "FailureMessage", "Error: second"));
    expect(screen.getByRole("alert").textContent).toContain("Error: second");
    await act(() => vi.advanceTimersByTimeAsync(2999));
    expect(screen.queryByRole("alert")).not.toBeNull();
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("stays open on a click elsewhere and closes with its button", async () => {
    outsideApp();
    render(<AppShell><p>content</p></AppShell>);
    await act(settle);
    await act(() => appEmitTo("Document:1-Pdf", "FailureMessage", "Error: x"));
    fireEvent.mouseDown(screen.getByText("content"));
    fireEvent.click(screen.getByText("content"));
    expect(screen.queryByRole("alert")).not.toBeNull();
    fireEvent.click(screen.getByLabelText("Close message"));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("inside the application, shows what a failed command reports to this window, and only that", async () => {
    const core = appCore("Document:4-Widgets", "linux", {
      get_theme_value: () => {
        throw "Settings unavailable";
      },
    });
    render(<AppShell><p>content</p></AppShell>);
    await act(settle);
    expect(screen.getByRole("alert").textContent).toContain("Error: Settings unavailable");
    send(core, "FailureMessage", "Error: for another window", "Document:4-Pdf");
    expect(screen.getByRole("alert").textContent).toContain("Error: Settings unavailable");
    send(core, "FailureMessage", "Error: for this one", "Document:4-Widgets");
    expect(screen.getByRole("alert").textContent).toContain("Error: for this one");
  });
});

describe("the theme", () => {
  it("starts at system, takes the core's answer, then follows ThemeChange for any target", async () => {
    const core = appCore("Welcome", "linux", { get_theme_value: () => "dark" });
    const { container } = render(<AppShell><p>content</p></AppShell>);
    const theme = () => (container.firstChild as HTMLElement).dataset.theme;
    expect(theme()).toBe("light");
    await act(settle);
    expect(theme()).toBe("dark");
    send(core, "ThemeChange", "light", "Document:9-Pdf");
    expect(theme()).toBe("light");
    send(core, "ThemeChange", "sepia", null);
    expect(theme()).toBe("light");
  });
});

function PdfThemeProbe() {
  return <p>pdf:{usePdfContentThemePreference()}</p>;
}

describe("the PDF content theme", () => {
  it("outside the application, follows what the page itself sets through the web stub", async () => {
    outsideApp();
    render(<PdfThemeProbe />);
    await act(settle);
    expect(screen.getByText("pdf:light")).toBeTruthy();
    await act(() => appInvoke("set_pdf_content_theme_value", { pdfContentTheme: "followAppTheme" }));
    expect(screen.getByText("pdf:followAppTheme")).toBeTruthy();
  });
});

describe("the seamless title bar", () => {
  it.each([
    ["linux", false, true, true],
    ["macos", false, true, false],
    ["windows", false, false, false],
    ["windows", true, true, true],
    ["ios", false, false, false],
  ] as const)("on %s (forced: %s) shows the bar %s and window buttons %s", async (platform, forceShow, bar, buttons) => {
    appCore("Welcome", platform);
    const { container } = render(<SeamlessTitleBar title="Orvelle" forceShow={forceShow} />);
    await act(settle);
    expect(container.querySelector("header") !== null).toBe(bar);
    expect(screen.queryByLabelText("Minimize") !== null).toBe(buttons);
    expect(container.querySelector(".title-bar-macos-space") !== null).toBe(bar && platform === "macos");
  });

  it("shows the unsaved or edited ending apart from the base title", () => {
    appCore("Document:1-Pdf", "linux");
    const { container, rerender } = render(<SeamlessTitleBar title="Hamlet.shw - unsaved" />);
    const suffix = () => container.querySelector(".title-bar-suffix")!;
    expect(container.querySelector(".title-bar-base")!.textContent).toBe("Hamlet.shw");
    expect(suffix().textContent).toBe(" - unsaved");
    expect(suffix().getAttribute("aria-hidden")).toBe("false");
    rerender(<SeamlessTitleBar title="Hamlet.shw" />);
    expect(container.querySelector(".title-bar-base")!.textContent).toBe("Hamlet.shw");
    expect(suffix().classList.contains("title-bar-suffix-hidden")).toBe(true);
    expect(suffix().getAttribute("aria-hidden")).toBe("true");
    expect(suffix().textContent).toBe(" - unsaved"); // shrinks away with its own text
    rerender(<SeamlessTitleBar title="Hamlet.shw - edited" />);
    expect(suffix().textContent).toBe(" - edited");
    expect(suffix().classList.contains("title-bar-suffix-hidden")).toBe(false);
  });

  it("calls the window operations from its buttons, and follows the maximised state after resizes", async () => {
    let maximized = false;
    const core = appCore("Welcome", "linux", { "platform:window.is_maximized": () => maximized });
    const onBar = vi.fn();
    render(<div onClick={onBar}><SeamlessTitleBar title="Orvelle" /></div>);
    await act(settle);
    for (const label of ["Minimize", "Maximize", "Close"]) fireEvent.click(screen.getByLabelText(label));
    await act(settle);
    expect(core.calls.map((c) => c.command).filter((c) => /minimize|toggle_maximize|close$/.test(c))).toEqual([
      "platform:window.minimize",
      "platform:window.toggle_maximize",
      "platform:window.close",
    ]);
    expect(onBar).not.toHaveBeenCalled();
    maximized = true;
    send(core, "window:resized", null, "Welcome");
    await act(settle);
    expect(screen.getByLabelText("Restore")).toBeTruthy();
  });

  it("runs the desktop's double-click action, or toggles maximised when the core cannot", async () => {
    let doubleClickFails = false;
    const core = appCore("Welcome", "linux", {
      title_bar_double_click: () => {
        if (doubleClickFails) throw "unavailable";
        return null;
      },
    });
    const { container } = render(<SeamlessTitleBar title="Orvelle" endAction={<button>Help</button>} />);
    await act(settle);
    fireEvent.doubleClick(container.querySelector(".title-bar-fill")!);
    await act(settle);
    doubleClickFails = true;
    fireEvent.doubleClick(container.querySelector(".title-bar-fill")!);
    await act(settle);
    fireEvent.doubleClick(screen.getByText("Help"));
    fireEvent.doubleClick(screen.getByLabelText("Close"));
    await act(settle);
    expect(core.calls.map((c) => c.command).filter((c) => !c.startsWith("platform:event") && c !== "get_theme_value" && c !== "platform:window.is_maximized")).toEqual([
      "title_bar_double_click",
      "title_bar_double_click",
      "platform:window.toggle_maximize",
    ]);
    expect(core.named("FailureMessage")).toEqual([]);
    expect(core.named("platform:event.emit_to")).toEqual([]);
  });

  it.each([
    ["a drag on the empty bar", ".title-bar-fill", 10, true],
    ["a drag on the title", ".title-bar-base", 10, true],
    ["a drag on a button", "[aria-label=Minimize]", 10, false],
    ["a drag on an action", ".title-bar-action button", 10, false],
    ["a drag below the strip", ".title-bar-fill", 40, false],
  ])("moves the window on %s: %s", async (_name, selector, y, moves) => {
    const core = appCore("Welcome", "linux");
    const { container } = render(<SeamlessTitleBar title="Orvelle" startAction={<button>Back</button>} />);
    await act(settle);
    const target = container.querySelector(selector)!;
    fireEvent.mouseDown(target, { button: 0, detail: 1, clientY: y });
    fireEvent.mouseMove(target, { buttons: 1, clientY: y });
    fireEvent.mouseUp(target, { button: 0, detail: 1, clientY: y });
    await act(settle);
    expect(core.named("platform:window.start_dragging")).toHaveLength(moves ? 1 : 0);
  });

  it("does not move the window on a click without a drag, nor on a double press", async () => {
    const core = appCore("Welcome", "linux");
    const { container } = render(<SeamlessTitleBar title="Orvelle" />);
    await act(settle);
    const bar = container.querySelector(".title-bar-fill")!;
    fireEvent.mouseDown(bar, { button: 0, detail: 1, clientY: 5 });
    fireEvent.mouseUp(bar, { button: 0, detail: 1, clientY: 5 });
    fireEvent.mouseMove(bar, { buttons: 0, clientY: 5 });
    fireEvent.mouseDown(bar, { button: 0, detail: 2, clientY: 5 });
    fireEvent.mouseMove(bar, { buttons: 1, clientY: 5 });
    await act(settle);
    expect(core.named("platform:window.start_dragging")).toEqual([]);
  });

  it("stops a double press on a drag region before the page's own handlers", async () => {
    appCore("Welcome", "linux");
    const pageHandler = vi.fn();
    document.addEventListener("mousedown", pageHandler, true);
    const { container } = render(<SeamlessTitleBar title="Orvelle" />);
    await act(settle);
    fireEvent.mouseDown(container.querySelector(".title-bar-fill")!, { button: 0, detail: 2, clientY: 5 });
    fireEvent.mouseDown(container.querySelector(".title-bar-fill")!, { button: 0, detail: 1, clientY: 5 });
    document.removeEventListener("mousedown", pageHandler, true);
    expect(pageHandler).toHaveBeenCalledTimes(1);
  });
});

function TitleProbe() {
  return <p>{useWindowTitle("Orvelle")}</p>;
}

describe("the window title", () => {
  it("reads the window's title every second and takes WindowTitleChange for this window", async () => {
    vi.useFakeTimers();
    let title = "";
    const core = appCore("Document:2-Pdf", "linux", { "platform:window.title": () => title });
    render(<TitleProbe />);
    await act(() => vi.advanceTimersByTimeAsync(0));
    expect(screen.getByText("Orvelle")).toBeTruthy();
    title = "Hamlet.shw";
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByText("Hamlet.shw")).toBeTruthy();
    title = "";
    send(core, "WindowTitleChange", "Hamlet.shw - edited", "Document:2-Pdf");
    expect(screen.getByText("Hamlet.shw - edited")).toBeTruthy();
    send(core, "WindowTitleChange", "Other", "Document:3-Pdf");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    expect(screen.getByText("Hamlet.shw - edited")).toBeTruthy();
  });

  it("keeps the initial title outside the application", async () => {
    outsideApp();
    render(<TitleProbe />);
    await act(settle);
    expect(screen.getByText("Orvelle")).toBeTruthy();
  });
});

describe("the window geometry tracker", () => {
  it("records and sends the geometry after opening, and the closed state on a close request", async () => {
    vi.useFakeTimers();
    const core = appCore("Document:2-Pdf", "linux", {
      "platform:window.outer_position": () => ({ x: 200, y: 100 }),
      "platform:window.inner_size": () => ({ width: 1601, height: 900 }),
      "platform:window.scale_factor": () => 2,
      set_document_window_state_command: () => null,
    });
    const recorded: unknown[] = [];
    render(<DocumentWindowStateTracker windowType="Widgets" recordInReplica={(kind, state) => recorded.push([kind, state])} />);
    await act(() => vi.advanceTimersByTimeAsync(250));
    send(core, "window:moved", null, "Document:2-Pdf");
    send(core, "window:close-requested", null, "Document:2-Pdf");
    await act(() => vi.advanceTimersByTimeAsync(1000));
    const open = { x: 100, y: 50, width: 801, height: 450, isOpen: true };
    const closed = { ...open, isOpen: false };
    expect(recorded).toEqual([["Widgets", open], ["Widgets", closed]]);
    expect(core.named("set_document_window_state_command").map((c) => c.args)).toEqual([
      { windowType: "Widgets", windowState: open },
      { windowType: "Widgets", windowState: closed },
    ]);
  });
});

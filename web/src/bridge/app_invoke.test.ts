import { afterEach, describe, expect, it, vi } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../test-support/shell";
import { appListen } from "./app_events";
import { appInvoke } from "./app_invoke";
import { onOpenAcknowledgementsInPage, onOpenDocumentationInPage } from "./in_page_windows";

afterEach(outsideApp);

// Failure pop-ups are events to the page's own window; inside the
// application they go to the core's bus, so the fake core sees them.
function emittedFailures(core: ReturnType<typeof fakeCore>) {
  return core.named("platform:event.emit_to").map((c) => c.args as Record<string, unknown>);
}

describe("appInvoke inside the application", () => {
  const failingWith = (value: unknown) => () => {
    throw value;
  };

  it("resolves to the command's result and shows nothing", async () => {
    insideApp("Document:3-Pdf");
    const core = fakeCore({ get_server_status: () => true, "platform:event.emit_to": () => null });
    expect(await appInvoke("get_server_status")).toBe(true);
    expect(emittedFailures(core)).toEqual([]);
  });

  it.each([
    ["a text", "Invalid IP address", "Error: Invalid IP address"],
    ["an object", { code: 5 }, "Error: An unexpected error occurred"],
    ["an Error", new TypeError("Load failed"), "Error: An unexpected error occurred"],
    ["undefined", undefined, "Error: An unexpected error occurred"],
    ["markup as text", "<b>bold</b>", "Error: <b>bold</b>"],
  ])("turns a failure with %s into null and one pop-up in the calling window", async (_n, failure, shown) => {
    insideApp("Document:3-Widgets");
    const core = fakeCore({ set_osc_network_settings: failingWith(failure), "platform:event.emit_to": () => null });
    expect(await appInvoke("set_osc_network_settings", { port: 1 })).toBeNull();
    await settle();
    expect(emittedFailures(core)).toEqual([{ target: "Document:3-Widgets", event: "FailureMessage", payload: shown }]);
  });

  it.each([
    ["onError alone", { onError: vi.fn() }, 1],
    ["suppressFailureMessage alone", { suppressFailureMessage: true }, 0],
    ["both", { onError: vi.fn(), suppressFailureMessage: true }, 0],
  ])("with %s, calls back with the bare text and pops up only when not suppressed", async (_n, options, popups) => {
    insideApp("Welcome");
    const core = fakeCore({ cancel: failingWith("PDF optimization is no longer running"), "platform:event.emit_to": () => null });
    expect(await appInvoke("cancel", {}, options)).toBeNull();
    await settle();
    if ("onError" in options) expect(options.onError).toHaveBeenCalledWith("PDF optimization is no longer running");
    expect(emittedFailures(core)).toHaveLength(popups);
  });

  it("never rejects, even when onError throws and the pop-up cannot be sent", async () => {
    insideApp("Welcome");
    fakeCore({ x: failingWith("no"), "platform:event.emit_to": failingWith("window gone") });
    const onError = () => {
      throw new Error("callback broke");
    };
    const errors = vi.spyOn(console, "error").mockImplementation(() => undefined);
    await expect(appInvoke("x", {}, { onError })).resolves.toBeNull();
    await settle();
    expect(errors).toHaveBeenCalledTimes(2);
    errors.mockRestore();
  });

  it("passes an unknown command's failure on like any other", async () => {
    insideApp("Welcome");
    const core = fakeCore({ "platform:event.emit_to": () => null });
    expect(await appInvoke("no_such_command")).toBeNull();
    await settle();
    expect(emittedFailures(core)[0]?.payload).toBe("Error: Command no_such_command not found");
  });
});

describe("appInvoke on phones and tablets", () => {
  it("opens help and About in the page and sends nothing to the core", async () => {
    insideApp("MobileMain", "ios");
    const core = fakeCore();
    const pages: (string | undefined)[] = [];
    const stopHelp = onOpenDocumentationInPage((page) => pages.push(page));
    const about = vi.fn();
    const stopAbout = onOpenAcknowledgementsInPage(about);
    expect(await appInvoke("open_documentation_window_command", { documentationType: "Overview" })).toBeNull();
    expect(await appInvoke("open_documentation_window_command", {})).toBeNull();
    expect(await appInvoke("open_acknowledgements_window_command")).toBeNull();
    stopHelp();
    stopAbout();
    expect(pages).toEqual(["Overview", undefined]);
    expect(about).toHaveBeenCalledTimes(1);
    expect(core.calls).toEqual([]);
  });

  it("sends them to the core on a desktop", async () => {
    insideApp("Document:1-Pdf", "macos");
    const core = fakeCore({ open_acknowledgements_window_command: () => null });
    const about = vi.fn();
    const stop = onOpenAcknowledgementsInPage(about);
    await appInvoke("open_acknowledgements_window_command");
    stop();
    expect(about).not.toHaveBeenCalled();
    expect(core.named("open_acknowledgements_window_command")).toHaveLength(1);
  });
});

describe("the web stub outside the application", () => {
  it.each([
    ["get_theme_value", {}, "system"],
    ["get_pdf_content_theme_value", {}, "light"],
    ["get_username_command", {}, null],
    ["get_effective_username_command", {}, null],
    ["set_username_command", { username: "  Ada Lovelace \t" }, "Ada Lovelace"],
    ["set_username_command", { username: "   " }, null],
    ["set_username_command", { username: 42 }, null],
    ["set_username_command", {}, null],
    ["get_autoupdate", {}, false],
    ["get_osc_server_enabled", {}, false],
    ["get_collaboration_client_count_command", {}, 0],
    ["get_active_collaboration_usernames_command", {}, []],
    ["get_collaboration_role_command", {}, "none"],
    ["get_collab_server_socket_address_command", {}, null],
    ["get_osc_network_settings", {}, null],
    ["get_server_status", {}, null],
    ["get_available_hosting_interfaces", {}, []],
    ["get_osc_message_log_command", {}, []],
    ["find_mdns_servers_command", {}, []],
    ["save_showfile_command", { pdfData: new Uint8Array(1) }, null],
    ["toString", {}, null],
  ])("answers %s %j with %j", async (command, args, answer) => {
    outsideApp();
    expect(await appInvoke(command, args)).toEqual(answer);
  });

  it("keeps the user name and PDF content theme it was given, for the page's life", async () => {
    outsideApp();
    await appInvoke("set_username_command", { username: " Ada " });
    expect(await appInvoke("get_effective_username_command")).toBe("Ada");
    const heard: unknown[] = [];
    await appListen("PdfContentThemeChange", (e) => heard.push(e.payload));
    expect(await appInvoke("set_pdf_content_theme_value", { pdfContentTheme: "dark" })).toBe("dark");
    expect(await appInvoke("set_pdf_content_theme_value", { pdfContentTheme: 7 })).toBe("dark");
    expect(await appInvoke("get_pdf_content_theme_value")).toBe("dark");
    expect(heard).toEqual(["dark"]);
  });

  it("logs commands it does not know at debug level", async () => {
    outsideApp();
    const debug = vi.spyOn(console, "debug").mockImplementation(() => undefined);
    await appInvoke("new_blank_file");
    expect(debug).toHaveBeenCalledWith("[web stub] appInvoke(new_blank_file)");
    debug.mockRestore();
  });
});

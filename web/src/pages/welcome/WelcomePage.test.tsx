// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { validJoinTarget, WAITING_FOR_HOST_TEXT } from "./JoinCollaborationDialog";
import { WelcomePage } from "./WelcomePage";

afterEach(() => {
  cleanup();
  outsideApp();
});

const files = [
  { path: "/home/sm/Shows/Hamlet.shw", status: "exists" },
  { path: "/home/sm/Shows/Lost.shw", status: "missing" },
];

function openWelcome(answers: Record<string, (args: unknown) => unknown> = {}) {
  insideApp("Welcome");
  const dialogs: { title: string; message: string }[] = [];
  let confirm = true;
  const core = fakeCore({
    get_theme_value: () => "system",
    get_recent_file_paths: () => files,
    new_window_with_file: () => null,
    new_window_open_file: () => null,
    remove_recent_file_entry_command: () => null,
    delete_recent_file_command: () => null,
    reveal_recent_file_in_folder_command: () => null,
    open_documentation_window_command: () => null,
    open_acknowledgements_window_command: () => null,
    "platform:dialog.message": (args) => {
      dialogs.push(args as { title: string; message: string });
      return confirm;
    },
    ...answers,
  });
  render(<WelcomePage />);
  return { core, dialogs, refuse: () => (confirm = false) };
}

const row = (path: string) => screen.getByRole("row", { name: path });

describe("the welcome page", () => {
  it("lists the recent files, opens an existing one and explains a missing one", async () => {
    const { core, dialogs } = openWelcome();
    await act(settle);
    expect(screen.getAllByRole("row")).toHaveLength(2);
    expect(within(row("/home/sm/Shows/Lost.shw")).getByLabelText("Could not locate this file")).toBeTruthy();
    fireEvent.click(row("/home/sm/Shows/Hamlet.shw"));
    fireEvent.click(row("/home/sm/Shows/Lost.shw"));
    await act(settle);
    expect(core.named("new_window_with_file").map((c) => c.args)).toEqual([{ file: "/home/sm/Shows/Hamlet.shw" }]);
    expect(dialogs).toEqual([
      { title: "File not found", message: "The file at /home/sm/Shows/Lost.shw could not be found.", kind: "warning" },
    ]);
  });

  it("replaces the list with each RecentFilesChange, an empty one showing No Recent Files", async () => {
    const { core } = openWelcome();
    await act(settle);
    act(() => void core.send("RecentFilesChange", [{ path: "/tmp/Other.shw", status: "exists" }]));
    expect(screen.getAllByRole("row")).toHaveLength(1);
    act(() => void core.send("RecentFilesChange", null));
    expect(screen.getByText("No Recent Files")).toBeTruthy();
  });

  it("offers a missing file's removal and deletion but not its folder, and deletes only after the user agrees", async () => {
    const { core, dialogs, refuse } = openWelcome();
    await act(settle);
    fireEvent.click(within(row("/home/sm/Shows/Lost.shw")).getByLabelText("More actions"));
    expect((screen.getByRole("menuitem", { name: /Show in Folder/ }) as HTMLButtonElement).disabled).toBe(true);
    fireEvent.click(screen.getByRole("menuitem", { name: /Remove from Recents/ }));
    await act(settle);
    expect(core.named("remove_recent_file_entry_command").map((c) => c.args)).toEqual([{ path: "/home/sm/Shows/Lost.shw" }]);

    refuse();
    fireEvent.click(within(row("/home/sm/Shows/Hamlet.shw")).getByLabelText("More actions"));
    fireEvent.click(screen.getByRole("menuitem", { name: /Delete File/ }));
    await act(settle);
    expect(dialogs.at(-1)).toMatchObject({
      title: "Delete File",
      message: 'Delete "Hamlet.shw" from disk? This cannot be undone.',
      okLabel: "OK",
      cancelLabel: "Cancel",
    });
    expect(core.named("delete_recent_file_command")).toHaveLength(0);
  });

  it("starts from a PDF on its own window and opens files, help and About through the core", async () => {
    const { core } = openWelcome();
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: /New File from PDF/ }));
    fireEvent.click(screen.getByRole("button", { name: /Open File/ }));
    fireEvent.click(screen.getByRole("button", { name: /Documentation/ }));
    fireEvent.click(screen.getByRole("button", { name: /Acknowledgements & Legal/ }));
    await act(settle);
    expect(core.named("platform:event.emit_to").map((c) => c.args)).toContainEqual({
      target: "Welcome",
      event: "OpenPdfImport",
      payload: null,
    });
    expect(core.calls.map((c) => c.command)).toEqual(
      expect.arrayContaining(["new_window_open_file", "open_documentation_window_command", "open_acknowledgements_window_command"]),
    );
  });

  it("searches when the join dialog opens and joins a host it found or one typed in, showing the core's refusal", async () => {
    // The first join waits for the host's answer until the test gives it.
    let answer: (refusal: string) => void = () => {};
    const refusals = [
      () => new Promise((_, reject) => (answer = reject)),
      () => Promise.reject("Failed to connect to signaling server: Connection refused"),
    ];
    const { core } = openWelcome({
      get_effective_username_command: () => "Ann",
      find_mdns_servers_command: () => new Promise(() => {}),
      join_collaboration_server_command: () => refusals.shift()!(),
    });
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: /Join a Collaboration/ }));
    await act(settle);
    expect(core.named("find_mdns_servers_command")).toHaveLength(1);
    expect(screen.getByText("No collaboration servers found")).toBeTruthy();
    expect(screen.getByText("Searching the network…")).toBeTruthy();
    const stageLeft = { name: "stage-left.local", ip: "192.168.1.20", port: 50123 };
    // A host answers each query of the search; every answer is a row.
    act(() => void core.send("found_collab_server", stageLeft));
    act(() => void core.send("found_collab_server", stageLeft));
    expect(screen.getAllByRole("button", { name: /stage-left\.local/ })).toHaveLength(2);
    fireEvent.click(screen.getAllByRole("button", { name: /stage-left\.local/ })[0]!);
    await act(settle);
    // While the host's user decides, the dialog says so, not that it searches.
    expect(screen.getByRole("status").textContent).toBe(WAITING_FOR_HOST_TEXT);
    expect(screen.queryByText("Searching the network…")).toBeNull();
    await act(async () => {
      answer("The host did not answer the request to join in time.");
      await settle();
    });
    expect(screen.queryByRole("status")).toBeNull();
    expect(screen.getByRole("alert").textContent).toBe("The host did not answer the request to join in time.");
    fireEvent.change(screen.getByLabelText("Address"), { target: { value: "10.0.0.7" } });
    fireEvent.change(screen.getByLabelText("Port"), { target: { value: "4000" } });
    fireEvent.click(screen.getByRole("button", { name: "Join" }));
    await act(settle);
    expect(core.named("join_collaboration_server_command").map((c) => c.args)).toEqual([
      { address: "192.168.1.20", port: 50123 },
      { address: "10.0.0.7", port: 4000 },
    ]);
    expect(screen.getByRole("alert").textContent).toBe("Failed to connect to signaling server: Connection refused");
    // Said in the dialog, where it stays, rather than in a passing pop-up.
    const popUps = core.named("platform:event.emit_to").map((c) => c.args as { event: string; payload: string });
    expect(popUps.filter((e) => e.event === "FailureMessage" && /signaling|host/.test(e.payload))).toEqual([]);
    fireEvent.click(screen.getByRole("button", { name: /Search Again/ }));
    await act(settle);
    expect(core.named("find_mdns_servers_command")).toHaveLength(2);
    expect(screen.queryByRole("button", { name: /stage-left\.local/ })).toBeNull();
    expect(validJoinTarget("10.0.0.300", "4000")).toMatch(/IPv4/);
    expect(validJoinTarget("10.0.0.3", "70000")).toMatch(/port/);
  });

  it("asks for a name before joining, and keeps the name the user gives", async () => {
    const { core } = openWelcome({
      get_effective_username_command: () => null,
      set_username_command: (args) => (args as { username: string | null }).username,
      find_mdns_servers_command: () => null,
      join_collaboration_server_command: () => null,
    });
    await act(settle);
    fireEvent.click(screen.getByRole("button", { name: /Join a Collaboration/ }));
    await act(settle);
    act(() => void core.send("found_collab_server", { name: "stage-left.local", ip: "192.168.1.20", port: 50123 }));
    fireEvent.click(screen.getByRole("button", { name: /stage-left\.local/ }));
    await act(settle);
    expect(screen.getByRole("alert").textContent).toBe("Enter a username before joining a collaboration session.");
    expect(core.named("join_collaboration_server_command")).toEqual([]);
    const name = screen.getByLabelText("Your Name");
    fireEvent.change(name, { target: { value: "  Ann  " } });
    fireEvent.blur(name);
    await act(settle);
    expect(core.named("set_username_command").map((c) => c.args)).toEqual([{ username: "Ann" }]);
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: /stage-left\.local/ }));
    await act(settle);
    expect(core.named("join_collaboration_server_command").map((c) => c.args)).toEqual([{ address: "192.168.1.20", port: 50123 }]);
  });
});

// @vitest-environment jsdom
import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";

import { fakeCore, insideApp, outsideApp, settle } from "../../test-support/shell";
import { NetworkReceive } from "./NetworkReceive";
import type { NetworkInterfaceInfo } from "./network_settings";

const LABEL = "Document:1-Main";

afterEach(() => {
  cleanup();
  outsideApp();
});

const INTERFACES: NetworkInterfaceInfo[] = [
  { name: "tun0", ipv4Addrs: [], ipv6Addrs: ["fe80::1"] },
  { name: "lo", ipv4Addrs: ["127.0.0.1"], ipv6Addrs: ["::1"] },
  { name: "eth0", ipv4Addrs: ["192.168.1.5", "10.0.0.2"], ipv6Addrs: [] },
];

// `statusFollowsSwitch`: the server runs while switched on, and no status event says so.
function core(overrides: { enabled?: boolean; listen?: string; statusFollowsSwitch?: boolean } = {}) {
  let enabled = overrides.enabled ?? true;
  return fakeCore({
    get_osc_server_enabled: () => enabled,
    get_server_status: () => overrides.statusFollowsSwitch === true && enabled,
    get_osc_network_settings: () => overrides.listen ?? "192.168.1.5:8006",
    get_available_hosting_interfaces: () => INTERFACES,
    set_osc_server_enabled: (args) => {
      const asked = (args as { enabled: string }).enabled;
      enabled = asked === "enabled";
      return asked;
    },
    set_osc_network_settings: () => null,
    open_osc_log_window_command: () => null,
    open_outgoing_osc_log_window_command: () => null,
    open_documentation_window_command: () => null,
  });
}

async function shown(fake: ReturnType<typeof fakeCore>) {
  render(<NetworkReceive />);
  for (let i = 0; i < 4; i++) await act(settle);
  return fake;
}

const picker = () => screen.getByLabelText("Select Network Interface") as HTMLSelectElement;
const port = () => screen.getByLabelText("Port Number") as HTMLInputElement;
const optionTexts = () => [...picker().options].map((option) => option.textContent);

describe("the Network Receive settings", () => {
  it("lists the interfaces with IPv4, selects the stored one and follows the server's status", async () => {
    insideApp(LABEL);
    const fake = await shown(core());
    expect(optionTexts()).toEqual(["Interface lo, Address 127.0.0.1", "Interface eth0, Address 192.168.1.5, 10.0.0.2"]);
    expect(picker().value).toBe("eth0");
    expect(port().value).toBe("8006");
    const light = screen.getByRole("status");
    expect(light.getAttribute("data-state")).toBe("offline");
    act(() => void fake.send("ServerStatusUpdate", true, LABEL));
    expect(light.getAttribute("data-state")).toBe("online");
    act(() => void fake.send("ServerStatusUpdate", false, "Document:2-Main"));
    expect(light.getAttribute("data-state")).toBe("online");
  });

  it("moves a show from another computer to the first listed interface, an empty port as 0", async () => {
    insideApp(LABEL);
    const fake = await shown(core({ listen: "172.16.0.9:9000" }));
    expect(picker().value).toBe("lo");
    fireEvent.change(port(), { target: { value: "" } });
    fireEvent.change(picker(), { target: { value: "eth0" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Apply" })));
    expect(fake.named("set_osc_network_settings").map((c) => c.args)).toEqual([{ port: 0, interface: INTERFACES[2] }]);
  });

  it("marks a port it cannot be and still leaves the refusal to the core", async () => {
    insideApp(LABEL);
    const fake = await shown(core());
    for (const [text, wrong] of [["65535", false], ["65536", true], ["80a", true], ["123456", true], ["", false]] as const) {
      fireEvent.change(port(), { target: { value: text } });
      expect(screen.queryByRole("img", { name: "Invalid Port Number" }) !== null, text).toBe(wrong);
    }
    fireEvent.change(port(), { target: { value: "70000" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "Apply" })));
    expect(fake.named("set_osc_network_settings").map((c) => c.args)).toEqual([{ port: 70000, interface: INTERFACES[2] }]);
  });

  it("switches the server by the core's answer, asks again whether it runs, and shows where it listens only while on", async () => {
    insideApp(LABEL);
    const fake = await shown(core({ enabled: false, statusFollowsSwitch: true }));
    const light = () => screen.getByRole("status").getAttribute("data-state");
    expect(light()).toBe("offline");
    const toggle = screen.getByRole("switch", { name: "OSC Server" }) as HTMLInputElement;
    expect(toggle.checked).toBe(false);
    expect(screen.queryByLabelText("Interface")).toBeNull();
    expect(fake.named("get_available_hosting_interfaces")).toHaveLength(0);

    await act(async () => fireEvent.click(toggle));
    for (let i = 0; i < 3; i++) await act(settle);
    expect(fake.named("set_osc_server_enabled").map((c) => c.args)).toEqual([{ enabled: "enabled" }]);
    expect(toggle.checked).toBe(true);
    expect(picker().value).toBe("eth0");
    expect(light()).toBe("online");

    await act(async () => fireEvent.click(toggle));
    expect(fake.named("set_osc_server_enabled").map((c) => c.args)).toEqual([{ enabled: "enabled" }, { enabled: "disabled" }]);
    expect(toggle.checked).toBe(false);
    for (let i = 0; i < 3; i++) await act(settle);
    expect(light()).toBe("offline");
  });

  it("opens both log windows and the OSC documentation", async () => {
    insideApp(LABEL);
    const fake = await shown(core());
    for (const name of ["Incoming", "Outgoing", "OSC Documentation"]) {
      await act(async () => fireEvent.click(screen.getByRole("button", { name })));
    }
    expect(fake.calls.map((c) => c.command).filter((c) => c.startsWith("open_"))).toEqual([
      "open_osc_log_window_command",
      "open_outgoing_osc_log_window_command",
      "open_documentation_window_command",
    ]);
    expect(fake.named("open_documentation_window_command").map((c) => c.args)).toEqual([{ documentationType: "OscApi" }]);
  });
});

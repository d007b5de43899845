import { describe, expect, it } from "vitest";

import { isDottedIpv4, isPortNumber } from "../../replica/performance/osc_destination";
import {
  hostingInterfaces,
  interfaceLabel,
  selectedInterface,
  splitListenAddress,
  type NetworkInterfaceInfo,
} from "./network_settings";

const lo: NetworkInterfaceInfo = { name: "lo", ipv4Addrs: ["127.0.0.1"], ipv6Addrs: ["::1"] };
const eth: NetworkInterfaceInfo = { name: "eth0", ipv4Addrs: ["192.168.1.2", "10.0.0.2"], ipv6Addrs: [] };
const v6only: NetworkInterfaceInfo = { name: "wg0", ipv4Addrs: [], ipv6Addrs: ["fe80::1"] };

describe("the interfaces a server can listen on", () => {
  it("are those with an IPv4 address, the stored address choosing among them", () => {
    const listed = hostingInterfaces([v6only, eth, lo]);
    expect(listed).toEqual([eth, lo]);
    expect(selectedInterface(listed, "127.0.0.1")).toBe(lo);
    // An address no interface carries (a show from another computer): the first.
    expect(selectedInterface(listed, "172.16.0.9")).toBe(eth);
    // Two interfaces with the same first address: no choice is certain, the first.
    expect(selectedInterface([eth, lo, { ...lo, name: "lo2" }], "127.0.0.1")).toBe(eth);
    expect(selectedInterface([], "127.0.0.1")).toBeUndefined();
  });

  it("are labelled with their name and addresses", () => {
    expect(interfaceLabel(eth)).toBe("Interface eth0, Address 192.168.1.2, 10.0.0.2");
    expect(interfaceLabel(undefined)).toBe("None");
    expect(splitListenAddress("127.0.0.1:8006")).toEqual({ address: "127.0.0.1", port: "8006" });
  });
});

describe("typed values", () => {
  it.each([
    ["8006", true],
    ["65535", true],
    ["0", true],
    ["65536", false],
    ["123456", false],
    ["", false],
    ["80a", false],
    ["+80", false],
  ])("port %j is valid: %s", (text, valid) => expect(isPortNumber(text)).toBe(valid));

  it.each([
    ["192.168.0.1", true],
    ["0.0.0.0", true],
    ["010.001.0.255", true],
    ["300.1.1.1", false],
    ["1.2.3", false],
    ["1.2.3.4.5", false],
    ["1.2.3.0004", false],
    ["+1.2.3.4", false],
    ["stage.local", false],
  ])("address %j is valid: %s", (text, valid) => expect(isDottedIpv4(text)).toBe(valid));
});

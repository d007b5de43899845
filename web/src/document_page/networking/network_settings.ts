// What the Networking settings of a show compute without React: the
// interfaces its OSC server can listen on, which one the stored listen
// address selects, and their labels. Typed ports and addresses are checked
// as a cue's OSC destination is (../replica/performance/osc_destination.ts).

// An entry of "get_available_hosting_interfaces" and the "interface"
// argument of "set_osc_network_settings".
export interface NetworkInterfaceInfo {
  name: string;
  ipv4Addrs: string[];
  ipv6Addrs: string[];
}

// Only interfaces with an IPv4 address can take the server.
export function hostingInterfaces(all: readonly NetworkInterfaceInfo[]): NetworkInterfaceInfo[] {
  return all.filter((info) => info.ipv4Addrs.length > 0);
}

// "127.0.0.1:8006" as its address and its port text.
export function splitListenAddress(text: string): { address: string; port: string } {
  const colon = text.lastIndexOf(":");
  if (colon < 0) return { address: text, port: "" };
  return { address: text.slice(0, colon), port: text.slice(colon + 1) };
}

// The listed interface whose first address is the stored one when exactly
// one has it, else the first listed (the show may come from another computer).
export function selectedInterface(
  listed: readonly NetworkInterfaceInfo[],
  listenAddress: string,
): NetworkInterfaceInfo | undefined {
  const matching = listed.filter((info) => info.ipv4Addrs[0] === listenAddress);
  return matching.length === 1 ? matching[0] : listed[0];
}

export function interfaceLabel(info: NetworkInterfaceInfo | undefined): string {
  if (!info) return "None";
  return `Interface ${info.name}, Address ${info.ipv4Addrs.join(", ")}`;
}

// What the Network Receive part of a show's Networking settings asks of the
// core: the server switch, whether it listens, the interfaces it can listen
// on with the one chosen, the port text, and moving the server.
import { useCallback, useEffect, useState } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { currentWindowLabel } from "../../bridge/shell_info";
import { useAppEvent } from "../../chrome/use_app_event";
import {
  hostingInterfaces,
  selectedInterface,
  splitListenAddress,
  type NetworkInterfaceInfo,
} from "./network_settings";

export interface NetworkReceive {
  // Undefined until the core first answers.
  enabled: boolean | undefined;
  online: boolean | undefined;
  interfaces: NetworkInterfaceInfo[];
  selected: NetworkInterfaceInfo | undefined;
  portText: string;
  toggle: () => Promise<void>;
  choose: (name: string) => void;
  setPortText: (text: string) => void;
  apply: () => Promise<void>;
}

async function listenAddress(): Promise<{ address: string; port: string } | undefined> {
  const text = await appInvoke<string>("get_osc_network_settings");
  return typeof text === "string" ? splitListenAddress(text) : undefined;
}

export function useNetworkReceive(): NetworkReceive {
  const [enabled, setEnabled] = useState<boolean>();
  const [online, setOnline] = useState<boolean>();
  const [interfaces, setInterfaces] = useState<NetworkInterfaceInfo[]>([]);
  const [selected, setSelected] = useState<NetworkInterfaceInfo>();
  const [portText, setPortText] = useState("");

  useEffect(() => {
    let live = true;
    void appInvoke<boolean>("get_osc_server_enabled").then((answer) => live && answer !== null && setEnabled(answer));
    void listenAddress().then((stored) => live && stored && setPortText(stored.port));
    return () => {
      live = false;
    };
  }, []);

  // Asked again whenever the switch changes, besides following the status events.
  useEffect(() => {
    let live = true;
    void appInvoke<boolean>("get_server_status").then((answer) => live && answer !== null && setOnline(answer));
    return () => {
      live = false;
    };
  }, [enabled]);

  // The picker asks for the interfaces whenever the server is switched on.
  useEffect(() => {
    if (!enabled) return undefined;
    let live = true;
    void (async () => {
      const all = await appInvoke<NetworkInterfaceInfo[]>("get_available_hosting_interfaces");
      const listed = hostingInterfaces(Array.isArray(all) ? all : []);
      const stored = await listenAddress();
      if (!live) return;
      setInterfaces(listed);
      setSelected(selectedInterface(listed, stored?.address ?? ""));
    })();
    return () => {
      live = false;
    };
  }, [enabled]);

  useAppEvent("ServerStatusUpdate", (event) => setOnline(event.payload === true), { target: currentWindowLabel() });

  const toggle = useCallback(async () => {
    const answer = await appInvoke<string>("set_osc_server_enabled", { enabled: enabled ? "disabled" : "enabled" });
    if (answer !== null) setEnabled(answer === "enabled");
  }, [enabled]);

  // Entries are keyed by name: the first listed interface of that name.
  const choose = useCallback(
    (name: string) => setSelected(interfaces.find((info) => info.name === name)),
    [interfaces],
  );

  // The core reads the port and refuses what it cannot take; an empty field sends 0.
  const apply = useCallback(async () => {
    await appInvoke("set_osc_network_settings", {
      port: Number(portText),
      interface: selected ? { ...selected } : null,
    });
  }, [portText, selected]);

  return { enabled, online, interfaces, selected, portText, toggle, choose, setPortText, apply };
}

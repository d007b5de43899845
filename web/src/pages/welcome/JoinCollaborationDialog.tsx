// Joining a show that another computer on the network hosts: the hosts a
// search finds, or an address and port typed in. The joined show opens in
// its own window and this window closes.
import { useEffect, useRef, useState, type FormEvent } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { useAppEvent } from "../../chrome";
import { Icon } from "./icons";

interface Host {
  name: string;
  ip: string;
  port: number;
}

const IPV4 = /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$/;

export function validJoinTarget(address: string, port: string): string | null {
  if (!IPV4.test(address.trim())) return "Enter the host's IPv4 address, for example 192.168.1.20";
  const number = Number(port);
  if (!/^\d+$/.test(port.trim()) || number < 1 || number > 65535) return "Enter the port the host shows (1 to 65535)";
  return null;
}

export function JoinCollaborationDialog({ onClose }: { onClose: () => void }) {
  const [hosts, setHosts] = useState<Host[]>([]);
  const [searching, setSearching] = useState(false);
  const [address, setAddress] = useState("");
  const [port, setPort] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [joining, setJoining] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);

  useAppEvent("found_collab_server", (event) => {
    const host = event.payload as Host;
    if (typeof host?.ip !== "string" || typeof host.port !== "number") return;
    setHosts((known) => (known.some((h) => h.ip === host.ip && h.port === host.port) ? known : [...known, host]));
  });

  useEffect(() => {
    dialog.current?.querySelector<HTMLElement>("button, input")?.focus();
    const escape = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    document.addEventListener("keydown", escape);
    return () => document.removeEventListener("keydown", escape);
  }, [onClose]);

  const search = async () => {
    setSearching(true);
    await appInvoke("find_mdns_servers_command");
    setSearching(false);
  };

  const join = async (ip: string, hostPort: number) => {
    setJoining(true);
    await appInvoke("join_collaboration_server_command", { address: ip, port: hostPort });
    setJoining(false);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const invalid = validJoinTarget(address, port);
    setProblem(invalid);
    if (!invalid) void join(address.trim(), Number(port));
  };

  return (
    <div className="welcome-dialog-backdrop" onMouseDown={(event) => event.target === event.currentTarget && onClose()}>
      <div ref={dialog} className="welcome-dialog" role="dialog" aria-modal="true" aria-labelledby="join-title" data-surface="">
        <h2 id="join-title">Join a Collaboration</h2>
        <p className="welcome-dialog-text">
          Work on a show that another computer on this network hosts. Your changes and theirs appear on every screen as
          they are made.
        </p>
        <div className="welcome-dialog-section">
          <button type="button" className="welcome-button welcome-outlined" onClick={() => void search()} disabled={searching}>
            <Icon name="search" /> {searching ? "Searching the network…" : "Search the Network"}
          </button>
          <ul className="welcome-hosts" aria-label="Shows found">
            {hosts.length === 0 && <li className="welcome-hosts-empty">{searching ? "Looking for hosted shows…" : "No hosted shows found yet"}</li>}
            {hosts.map((host) => (
              <li key={`${host.ip}:${host.port}`}>
                <button type="button" className="welcome-host" disabled={joining} onClick={() => void join(host.ip, host.port)}>
                  <span className="welcome-host-name">{host.name}</span>
                  <span className="welcome-host-address">
                    {host.ip}:{host.port}
                  </span>
                </button>
              </li>
            ))}
          </ul>
        </div>
        <form className="welcome-dialog-section welcome-join-form" onSubmit={submit}>
          <label>
            Address
            <input value={address} onChange={(e) => setAddress(e.target.value)} placeholder="192.168.1.20" inputMode="decimal" />
          </label>
          <label>
            Port
            <input value={port} onChange={(e) => setPort(e.target.value)} placeholder="50123" inputMode="numeric" />
          </label>
          <button type="submit" className="welcome-button welcome-contained" disabled={joining}>
            Join
          </button>
        </form>
        {problem && (
          <p className="welcome-dialog-problem" role="alert">
            {problem}
          </p>
        )}
        <div className="welcome-dialog-footer">
          <button type="button" className="welcome-button welcome-text" onClick={onClose}>
            Close
          </button>
        </div>
      </div>
    </div>
  );
}

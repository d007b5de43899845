// Joining a show that another computer on the network hosts: the name to
// join under, the hosts a search finds (one starts when the dialog opens;
// every report is listed, as the network repeats them) or an address and
// port typed in. While the host's user decides, the dialog says it waits
// for them; a join that fails says why here, where it stays. The joined
// show opens in its own window and this window closes.
import { useEffect, useRef, useState, type FormEvent } from "react";

import { appInvoke, type InvokeOptions } from "../../bridge/app_invoke";
import { useCollabServerList, useSettingsUsername } from "../../collaboration/hooks";
import { NO_SERVERS_TEXT, USERNAME_NEEDED_TEXT } from "../../collaboration/server_list";
import { Icon } from "./icons";

export const WAITING_FOR_HOST_TEXT = "Waiting for the host to let you in…";

const IPV4 = /^(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)(\.(25[0-5]|2[0-4]\d|1\d\d|[1-9]?\d)){3}$/;

export function validJoinTarget(address: string, port: string): string | null {
  if (!IPV4.test(address.trim())) return "Enter the host's IPv4 address, for example 192.168.1.20";
  const number = Number(port);
  if (!/^\d+$/.test(port.trim()) || number < 1 || number > 65535) return "Enter the port the host shows (1 to 65535)";
  return null;
}

// The user's name, changed when the field is left.
function NameField({ username, onChange }: { username: string | null; onChange: (name: string) => void }) {
  const [draft, setDraft] = useState(username ?? "");
  useEffect(() => setDraft(username ?? ""), [username]);
  return (
    <label className="welcome-name-field">
      Your Name
      <input
        value={draft}
        placeholder="The name others will see"
        onChange={(event) => setDraft(event.target.value)}
        onBlur={() => draft.trim() !== (username ?? "") && onChange(draft)}
        onKeyDown={(event) => event.key === "Enter" && (event.target as HTMLInputElement).blur()}
      />
    </label>
  );
}

export function JoinCollaborationDialog({ onClose }: { onClose: () => void }) {
  const [search, setSearch] = useState(0);
  const [username, setUsername] = useSettingsUsername();
  const hosts = useCollabServerList(search, username);
  const [address, setAddress] = useState("");
  const [port, setPort] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [joining, setJoining] = useState(false);
  const dialog = useRef<HTMLDivElement>(null);

  useEffect(() => {
    dialog.current?.querySelector<HTMLElement>("input, button")?.focus();
    const escape = (event: KeyboardEvent) => event.key === "Escape" && onClose();
    document.addEventListener("keydown", escape);
    return () => document.removeEventListener("keydown", escape);
  }, [onClose]);

  const join = async (work: (options: InvokeOptions) => Promise<unknown>) => {
    let failure: string | null = null;
    setProblem(null);
    setJoining(true);
    await work({ suppressFailureMessage: true, onError: (text) => (failure = text) });
    setJoining(false);
    setProblem(failure);
  };

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const invalid = username ? validJoinTarget(address, port) : USERNAME_NEEDED_TEXT;
    setProblem(invalid);
    if (!invalid)
      void join((options) =>
        appInvoke("join_collaboration_server_command", { address: address.trim(), port: Number(port) }, options),
      );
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
          <NameField username={username} onChange={(name) => void setUsername(name)} />
        </div>
        <div className="welcome-dialog-section">
          <div className="welcome-hosts-head">
            <span>{hosts.searching && !joining ? "Searching the network…" : "Shows found on this network"}</span>
            <button type="button" className="welcome-button welcome-outlined welcome-small" onClick={() => setSearch((n) => n + 1)}>
              <Icon name="search" /> Search Again
            </button>
          </div>
          {hosts.warning && (
            <p className="welcome-dialog-problem" role="alert">
              {hosts.warning}
            </p>
          )}
          <ul className="welcome-hosts" aria-label="Shows found">
            {hosts.servers.length === 0 && <li className="welcome-hosts-empty">{NO_SERVERS_TEXT}</li>}
            {hosts.servers.map((host, index) => (
              // The network reports a host again at each answer; each report is a row.
              <li key={index}>
                <button
                  type="button"
                  className="welcome-host"
                  disabled={joining}
                  onClick={() => void join((options) => hosts.click(host, options))}
                >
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
        {joining && (
          <p className="welcome-dialog-status" role="status">
            <span className="welcome-dialog-spinner" aria-hidden="true" />
            {WAITING_FOR_HOST_TEXT}
          </p>
        )}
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

// The Network Receive part of a show's Networking settings: the OSC server's
// switch and status light, where it listens, and the two OSC log windows.
import { useId } from "react";

import { appInvoke } from "../../bridge/app_invoke";
import { ErrorOutlineIcon } from "../../osc_log/icons";
import { Tooltip } from "../../osc_log/Tooltip";
import "../../osc_log/osc_log.css";
import { isPortNumber } from "../../replica/performance/osc_destination";
import { interfaceLabel } from "./network_settings";
import "./networking.css";
import { useNetworkReceive } from "./use_network_receive";

const HelpIcon = () => (
  <svg viewBox="0 0 24 24" width="18" height="18" aria-hidden="true" focusable="false">
    <path
      fill="currentColor"
      d="M11 18h2v-2h-2v2zm1-16C6.48 2 2 6.48 2 12s4.48 10 10 10 10-4.48 10-10S17.52 2 12 2zm0 18c-4.41 0-8-3.59-8-8s3.59-8 8-8 8 3.59 8 8-3.59 8-8 8zm0-14c-2.21 0-4 1.79-4 4h2c0-1.1.9-2 2-2s2 .9 2 2c0 2-3 1.75-3 5h2c0-2.25 3-2.5 3-5 0-2.21-1.79-4-4-4z"
    />
  </svg>
);

function StatusLight({ online }: { online: boolean | undefined }) {
  const state = online === undefined ? "unknown" : online ? "online" : "offline";
  const text = online === undefined ? "" : online ? "Online" : "Offline";
  return (
    <Tooltip text={text}>
      {(anchor) => (
        <span {...anchor} tabIndex={0} role="status" aria-label={text || undefined} className="network-status-light" data-state={state} />
      )}
    </Tooltip>
  );
}

export function NetworkReceive() {
  const receive = useNetworkReceive();
  const ids = { interface: useId(), port: useId() };
  const portWrong = receive.portText !== "" && !isPortNumber(receive.portText);
  return (
    <section className="network-receive">
      <h3>Network Receive</h3>
      <div className="network-receive-row">
        <label className="network-switch">
          <input
            type="checkbox"
            role="switch"
            checked={receive.enabled === true}
            onChange={() => void receive.toggle()}
          />
          <span>OSC Server</span>
        </label>
        <StatusLight online={receive.online} />
        <Tooltip text="OSC Documentation">
          {(anchor) => (
            <button
              {...anchor}
              type="button"
              aria-label="OSC Documentation"
              className="osc-log-icon-button"
              onClick={() => void appInvoke("open_documentation_window_command", { documentationType: "OscApi" })}
            >
              <HelpIcon />
            </button>
          )}
        </Tooltip>
      </div>
      {receive.enabled && (
        <div className="network-receive-listen">
          <label htmlFor={ids.interface}>Interface</label>
          <select
            id={ids.interface}
            aria-label="Select Network Interface"
            value={receive.selected?.name ?? ""}
            onChange={(event) => receive.choose(event.target.value)}
          >
            {!receive.selected && <option value="">{interfaceLabel(undefined)}</option>}
            {receive.interfaces.map((info, index) => (
              <option key={`${info.name}-${index}`} value={info.name}>
                {interfaceLabel(info)}
              </option>
            ))}
          </select>
          <div className="network-receive-port">
            <label htmlFor={ids.port}>Port Number</label>
            <input
              id={ids.port}
              inputMode="numeric"
              placeholder="8080"
              aria-invalid={portWrong}
              value={receive.portText}
              onChange={(event) => receive.setPortText(event.target.value)}
            />
            {portWrong && (
              <Tooltip text="Invalid Port Number">
                {(anchor) => (
                  <span {...anchor} tabIndex={0} role="img" aria-label="Invalid Port Number" className="network-field-error">
                    <ErrorOutlineIcon />
                  </span>
                )}
              </Tooltip>
            )}
            <button type="button" className="osc-log-clear" onClick={() => void receive.apply()}>
              Apply
            </button>
          </div>
          <p className="network-caption">Open OSC Log</p>
          <div className="network-receive-logs">
            <button type="button" className="osc-log-clear" onClick={() => void appInvoke("open_osc_log_window_command")}>
              Incoming
            </button>
            <button
              type="button"
              className="osc-log-clear"
              onClick={() => void appInvoke("open_outgoing_osc_log_window_command")}
            >
              Outgoing
            </button>
          </div>
        </div>
      )}
    </section>
  );
}

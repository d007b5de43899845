// The Network Send part of a show's Networking settings: the network
// destinations cues send OSC to, edited in place, reordered by dragging.
import { useContext, useEffect, useState, type KeyboardEvent } from "react";

import { useShow, useShowActions } from "../hooks";
import { PageServicesContext } from "../page_services";
import { useRowDrag, type RowDrag } from "../settings/row_drag";
import { ErrorOutlineIcon } from "../../osc_log/icons";
import { Tooltip } from "../../osc_log/Tooltip";
import "../../osc_log/osc_log.css";
import { isDottedIpv4, isPortNumber } from "../../replica/performance/osc_destination";
import type { NetworkDestination } from "../../replica/types";
import "./networking.css";

type ShowActions = ReturnType<typeof useShowActions>;

// Enter leaves the field, which writes it.
const blurOnEnter = (event: KeyboardEvent<HTMLInputElement>) => {
  if (event.key === "Enter") event.currentTarget.blur();
};

// A field's own text while it is edited; the stored value whenever that changes.
function useFieldText(stored: string): [string, (text: string) => void] {
  const [text, setText] = useState(stored);
  useEffect(() => setText(stored), [stored]);
  return [text, setText];
}

function FieldError({ text }: { text: string }) {
  return (
    <Tooltip text={text}>
      {(anchor) => (
        <span {...anchor} tabIndex={0} role="img" aria-label={text} className="network-field-error">
          <ErrorOutlineIcon />
        </span>
      )}
    </Tooltip>
  );
}

function DestinationRow({
  destination,
  actions,
  onDelete,
  drag,
}: {
  destination: NetworkDestination;
  actions: ShowActions;
  onDelete: () => void;
  drag: RowDrag;
}) {
  const { id } = destination;
  const [name, setName] = useFieldText(destination.name);
  const [address, setAddress] = useFieldText(destination.ipAddress ?? "");
  const [port, setPort] = useFieldText(destination.port === null ? "" : String(destination.port));
  const write = (changes: Partial<NetworkDestination>) => actions.updateNetworkDestination(id, changes);
  return (
    <tr onDragOver={(event) => event.preventDefault()} onDrop={drag.drop}>
      <td>
        <span className="network-drag-handle" draggable aria-label="Move destination" onDragStart={drag.start}>
          ⠿
        </span>
      </td>
      <td>
        <input
          aria-label="Name"
          placeholder={`Destination ${id}`}
          value={name}
          onChange={(event) => setName(event.target.value)}
          onKeyDown={blurOnEnter}
          onBlur={() => {
            const written = name.trim() === "" ? `Destination ${id}` : name;
            setName(written);
            write({ name: written });
          }}
        />
      </td>
      <td>
        <span className="network-field">
          <input
            aria-label="IP Address"
            placeholder="192.168.0.1"
            aria-invalid={address !== "" && !isDottedIpv4(address)}
            value={address}
            onChange={(event) => setAddress(event.target.value)}
            onKeyDown={blurOnEnter}
            onBlur={() => write({ ipAddress: address === "" ? null : address })}
          />
          {address !== "" && !isDottedIpv4(address) && <FieldError text="Invalid IP Address" />}
        </span>
      </td>
      <td>
        <span className="network-field">
          <input
            aria-label="Port"
            placeholder="5300"
            inputMode="numeric"
            aria-invalid={port !== "" && !isPortNumber(port)}
            value={port}
            onChange={(event) => setPort(event.target.value)}
            onKeyDown={blurOnEnter}
            onBlur={() => {
              const written = isPortNumber(port) ? Number(port) : null;
              setPort(written === null ? "" : String(written));
              write({ port: written });
            }}
          />
          {port !== "" && !isPortNumber(port) && <FieldError text="Invalid Port" />}
        </span>
      </td>
      <td>
        <Tooltip text="Delete destination">
          {(anchor) => (
            <button {...anchor} type="button" aria-label="Delete destination" className="osc-log-icon-button" onClick={onDelete}>
              ✕
            </button>
          )}
        </Tooltip>
      </td>
    </tr>
  );
}

export function NetworkSend() {
  const destinations = useShow((show) => show.settings.networkDestinations);
  const actions = useShowActions();
  // Outside a document page there are no cue warnings to recompute.
  const warnings = useContext(PageServicesContext)?.warnings;
  const dragRow = useRowDrag(
    destinations.map((destination) => destination.id),
    actions.moveNetworkDestinationPosition,
  );

  return (
    <section className="network-send">
      <h3>Network Send</h3>
      <table>
        <thead>
          <tr>
            <th aria-label="Order" />
            <th>Name</th>
            <th>IP Address</th>
            <th>Port</th>
            <th>Delete</th>
          </tr>
        </thead>
        <tbody>
          {destinations.map((destination) => (
            <DestinationRow
              key={destination.id}
              destination={destination}
              actions={actions}
              onDelete={() => {
                actions.deleteNetworkDestination(destination.id);
                warnings?.schedule();
              }}
              drag={dragRow(destination.id)}
            />
          ))}
        </tbody>
      </table>
      <button type="button" className="osc-log-clear" onClick={() => actions.addNetworkDestination()}>
        Add Network Destination
      </button>
    </section>
  );
}

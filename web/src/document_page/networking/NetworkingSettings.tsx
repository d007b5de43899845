// The "Networking" section of a show's settings: where its OSC server
// listens, and the destinations its cues send OSC to.
import { NetworkReceive } from "./NetworkReceive";
import { NetworkSend } from "./NetworkSend";

export function NetworkingSettings() {
  return (
    <div className="networking-settings">
      <NetworkReceive />
      <NetworkSend />
    </div>
  );
}

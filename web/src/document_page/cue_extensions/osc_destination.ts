// Where a test run of an OSC extension goes: its network destination,
// checked as GO checks it before anything is sent.
import { isObject } from "../../replica/json";
import type { NetworkDestination } from "../../replica/types";

export type OscDestinationCheck = { destination: NetworkDestination; error?: undefined } | { destination?: undefined; error: string };

const IPV4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;
const PORT = /^\d{1,5}$/;

export function resolveOscDestination(destinations: readonly NetworkDestination[], osc: unknown): OscDestinationCheck {
  if (destinations.length === 0) return { error: "No network destinations configured" };
  const id = isObject(osc) ? osc.networkDestinationId : undefined;
  const destination = typeof id === "string" ? destinations.find((candidate) => candidate.id === id) : undefined;
  if (!destination) return { error: "No network destination selected" };
  const parts = typeof destination.ipAddress === "string" ? IPV4.exec(destination.ipAddress) : null;
  if (!parts || parts.slice(1).some((part) => Number(part) > 255)) return { error: "Selected network destination has no valid IP address" };
  const port = typeof destination.port === "number" && Number.isInteger(destination.port) ? String(destination.port) : destination.port;
  if (typeof port !== "string" || !PORT.test(port) || Number(port) > 65535) return { error: "Selected network destination has no valid port" };
  return { destination };
}

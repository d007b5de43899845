// Where a cue's OSC message goes: its network destination, checked before
// anything is sent.
import { isObject } from "../json";
import type { NetworkDestination } from "../types";

export type OscDestinationCheck = { destination: NetworkDestination; error?: undefined } | { destination?: undefined; error: string };

const IPV4 = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/;
const PORT = /^\d{1,5}$/;

export function isDottedIpv4(value: unknown): value is string {
  if (typeof value !== "string") return false;
  const parts = IPV4.exec(value);
  return parts !== null && parts.slice(1).every((part) => Number(part) <= 255);
}

export function isPortNumber(value: unknown): boolean {
  const text = typeof value === "number" && Number.isInteger(value) ? String(value) : value;
  return typeof text === "string" && PORT.test(text) && Number(text) <= 65535;
}

export function resolveOscDestination(destinations: readonly NetworkDestination[], osc: unknown): OscDestinationCheck {
  if (destinations.length === 0) return { error: "No network destinations configured" };
  const id = isObject(osc) ? osc.networkDestinationId : undefined;
  const destination = typeof id === "string" ? destinations.find((candidate) => candidate.id === id) : undefined;
  if (!destination) return { error: "No network destination selected" };
  if (!isDottedIpv4(destination.ipAddress)) return { error: "Selected network destination has no valid IP address" };
  if (!isPortNumber(destination.port)) return { error: "Selected network destination has no valid port" };
  return { destination };
}

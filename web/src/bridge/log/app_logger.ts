// The logger every page uses instead of the console: writes to the console
// and, inside the application, forwards warnings and errors to the core's
// log through "log_frontend" (straight through the bridge, so a failed send
// never pops up).
import { invoke } from "../invoke";
import { isAppShell } from "../shell_info";
import { formatLogLine } from "./log_format";
import { LogForwarder, type ForwardLevel } from "./log_forwarder";

export type LogLevel = "debug" | "info" | ForwardLevel;

export interface AppLogger {
  debug(...values: unknown[]): void;
  info(...values: unknown[]): void;
  warn(...values: unknown[]): void;
  error(...values: unknown[]): void;
}

export function createAppLogger(forwarder: LogForwarder, forwarding: () => boolean): AppLogger {
  const log = (level: LogLevel, values: unknown[]) => {
    try {
      console[level](...values);
      if ((level === "warn" || level === "error") && forwarding()) forwarder.forward(level, formatLogLine(values));
    } catch {
      // logging never throws
    }
  };
  return {
    debug: (...values) => log("debug", values),
    info: (...values) => log("info", values),
    warn: (...values) => log("warn", values),
    error: (...values) => log("error", values),
  };
}

export const appLogger: AppLogger = createAppLogger(
  new LogForwarder({ now: Date.now, send: (level, message) => invoke("log_frontend", { level, message }) }),
  isAppShell,
);

// The same logger under the name the page shell's other half uses.
export const frontendLogger = appLogger;

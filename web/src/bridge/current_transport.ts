// The one place that chooses how this page reaches the core: the command
// socket when the core offers one, the scheme otherwise, and the web stub
// outside the application. Tests put their own transport in place.
import { ipcTransport } from "./ipc_transport";
import { isAppShell, socketInfo } from "./shell_info";
import { socketTransport } from "./socket_transport";
import type { Transport } from "./transport";
import { webStubTransport } from "./web_stub";

let current: Transport | undefined;

export function setTransport(transport: Transport | undefined): void {
  current = transport;
}

// Inside the application: the command socket when the core offers one, the scheme otherwise.
function appTransport(): Transport {
  const socket = socketInfo();
  return socket ? socketTransport(socket, ipcTransport()) : ipcTransport();
}

export function transport(): Transport {
  current ??= isAppShell() ? appTransport() : webStubTransport;
  return current;
}

// Commands as POSTs to our own scheme, `orvelle://app/__ipc/<name>`; a
// failure's text is what the call rejects with.
import { decodeAnswer, encodeRequest } from "./command_body";
import type { Transport } from "./transport";

// `base` is empty inside the application (same origin); tests give a server's address.
export function ipcTransport(base = ""): Transport {
  return {
    async invoke(command, args) {
      const { type, body } = encodeRequest(args);
      const response = await fetch(`${base}/__ipc/${encodeURIComponent(command)}`, {
        method: "POST",
        headers: { "Content-Type": type },
        body,
      });
      const value = await decodeAnswer(response);
      if (!response.ok) throw value;
      return value;
    },
  };
}

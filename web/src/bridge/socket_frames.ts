// Requests and answers on the command socket (docs/bridge.md): binary
// messages of at most 1 MiB. A request or answer starts with a u32 LE length
// N and N bytes of a JSON header, followed by its body, continued in as many
// further messages as it takes.

export const MAX_SOCKET_MESSAGE = 1 << 20;
// The core's word (text) that the connection is accepted.
export const SOCKET_READY = "ready";

export interface RequestHeader {
  id: number;
  command: string;
  type: string;
}

export interface Answer {
  id: number;
  status: number;
  type: string;
  body: Uint8Array;
}

// The messages of one request whose body is the concatenation of `parts`.
// A message that is one slice of a part is that slice itself; only messages
// that join several pieces (the header and the first bytes) are copies.
export function frameRequest(header: RequestHeader, parts: Uint8Array[]): Uint8Array[] {
  const length = parts.reduce((sum, part) => sum + part.length, 0);
  const head = new TextEncoder().encode(JSON.stringify({ ...header, length }));
  const prefix = new Uint8Array(4 + head.length);
  new DataView(prefix.buffer).setUint32(0, head.length, true);
  prefix.set(head, 4);
  const messages: Uint8Array[] = [];
  let current: Uint8Array[] = [];
  let room = MAX_SOCKET_MESSAGE;
  for (let piece of [prefix, ...parts]) {
    while (piece.length > 0) {
      if (room === 0) {
        messages.push(joined(current));
        current = [];
        room = MAX_SOCKET_MESSAGE;
      }
      const slice = piece.subarray(0, room);
      current.push(slice);
      room -= slice.length;
      piece = piece.subarray(slice.length);
    }
  }
  messages.push(joined(current));
  return messages;
}

export class SocketProtocolError extends Error {}

// Collects answers, one after another, from the core's messages. A body
// longer than its first message is copied into place as each message comes,
// so that little is left to do when the last one arrives.
export class AnswerAssembler {
  private header: { id: number; status: number; type: string; length: number } | undefined;
  private body: Uint8Array = new Uint8Array(0);
  private received = 0;

  // The answer this message completes, if any.
  take(message: Uint8Array): Answer | undefined {
    if (this.header) return this.append(message);
    if (message.length < 4) throw new SocketProtocolError("Answer shorter than its header length");
    const headLength = new DataView(message.buffer, message.byteOffset, message.byteLength).getUint32(0, true);
    if (headLength > message.length - 4) throw new SocketProtocolError("Answer header runs past its message");
    let header: unknown;
    try {
      header = JSON.parse(new TextDecoder().decode(message.subarray(4, 4 + headLength)));
    } catch {
      throw new SocketProtocolError("Answer header is malformed");
    }
    const { id, status, type, length } = (header ?? {}) as Record<string, unknown>;
    if (typeof id !== "number" || typeof status !== "number" || typeof type !== "string" || typeof length !== "number") {
      throw new SocketProtocolError("Answer header lacks a field");
    }
    const rest = message.subarray(4 + headLength);
    if (rest.length > length) throw new SocketProtocolError("Answer longer than declared");
    this.header = { id, status, type, length };
    // A body that fits its first message stays a view of it.
    this.body = rest.length === length ? rest : new Uint8Array(length);
    this.received = 0;
    return this.append(rest);
  }

  private append(bytes: Uint8Array): Answer | undefined {
    const header = this.header!;
    if (this.received + bytes.length > header.length) throw new SocketProtocolError("Answer longer than declared");
    if (this.body.buffer !== bytes.buffer) this.body.set(bytes, this.received);
    this.received += bytes.length;
    if (this.received < header.length) return undefined;
    this.header = undefined;
    return { id: header.id, status: header.status, type: header.type, body: this.body };
  }
}

function joined(parts: Uint8Array[]): Uint8Array {
  if (parts.length === 1) return parts[0]!;
  const out = new Uint8Array(parts.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

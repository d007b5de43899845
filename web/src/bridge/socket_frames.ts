// Requests and answers on the command socket (docs/bridge.md): binary
// messages of at most 1 MiB. A request or answer starts with a u32 LE length
// N and N bytes of a JSON header, followed by its body, continued in as many
// further messages as it takes.
import { concatBytes } from "./byte_values";
import { decodeUtf8 } from "./utf8";

export const MAX_SOCKET_MESSAGE = 1 << 20;
// The core's word (text) that the connection is accepted.
export const SOCKET_READY = "ready";

export interface RequestHeader {
  id: number;
  command: string;
  type: string;
  // The lane token of this page's assisting connection, which then carries
  // the second half of a long answer.
  assist?: string;
}

export interface Answer {
  id: number;
  status: number;
  type: string;
  body: Uint8Array;
  // An event the core sent (no call waits for it): its name and the ids of
  // this page's listeners that hear it; the body is its payload. A counted
  // one is a piece of work the page reports when it has carried it out
  // (`frameCarried`).
  event?: { name: string; handlers: number[]; counted?: true };
}

// A part at least this long starts a message of its own, so that none of
// its bytes are copied into a message joined with the header.
const OWN_MESSAGE_PART = 64 << 10;

// The messages of one request whose body is the concatenation of `parts`.
// A message that is one slice of a part is that slice itself; only messages
// that join several small pieces (the header, short parts) are copies.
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
    if (piece.length >= OWN_MESSAGE_PART && current.length > 0) {
      messages.push(joined(current));
      current = [];
      room = MAX_SOCKET_MESSAGE;
    }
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

// The page's report that it has carried out `carried` counted events of
// this connection so far: a message holding only the header {"carried": n}.
export function frameCarried(carried: number): Uint8Array {
  const head = new TextEncoder().encode(JSON.stringify({ carried }));
  const message = new Uint8Array(4 + head.length);
  new DataView(message.buffer).setUint32(0, head.length, true);
  message.set(head, 4);
  return message;
}

export class SocketProtocolError extends Error {}

interface Arriving {
  answer: Answer;
  primaryEnd: number; // bytes [0, primaryEnd) come on the main connection, the rest on the assisting one
  primaryGot: number;
  assistGot: number;
}

// Collects answers, one after another, from the core's messages on the main
// connection and on the assisting one. A body longer than its first message
// is copied into place as each message comes, so that little is left to do
// when the last one arrives.
export class AnswerAssembler {
  private current: Arriving | undefined;
  // Answers (in order) whose assisting share is still due, and bytes of that
  // connection that came before their answer's header.
  private awaitingAssist: Arriving[] = [];
  private early: Uint8Array[] = [];

  // The answer this message of the main connection completes, if any.
  take(message: Uint8Array): Answer | undefined {
    if (this.current) return this.appendPrimary(message);
    if (message.length < 4) throw new SocketProtocolError("Answer shorter than its header length");
    const headLength = littleEndianUint32(message);
    if (headLength > message.length - 4) throw new SocketProtocolError("Answer header runs past its message");
    let header: unknown;
    try {
      header = JSON.parse(decodeUtf8(message.subarray(4, 4 + headLength)));
    } catch {
      throw new SocketProtocolError("Answer header is malformed");
    }
    const fields = (header ?? {}) as Record<string, unknown>;
    const event = eventOf(fields);
    const { type, length, assisted = 0 } = fields;
    const id = event ? 0 : fields.id;
    const status = event ? 200 : fields.status;
    if (
      (!event && fields.event !== undefined) ||
      typeof id !== "number" ||
      typeof status !== "number" ||
      typeof type !== "string" ||
      typeof length !== "number" ||
      typeof assisted !== "number" ||
      assisted > length
    ) {
      throw new SocketProtocolError("Answer header lacks a field");
    }
    const rest = message.subarray(4 + headLength);
    const primaryEnd = length - assisted;
    if (rest.length > primaryEnd) throw new SocketProtocolError("Answer longer than declared");
    // A body that fits its first message stays a view of it.
    const body = rest.length === length ? rest : new Uint8Array(length);
    const answer: Answer = event ? { id, status, type, body, event } : { id, status, type, body };
    this.current = { answer, primaryEnd, primaryGot: 0, assistGot: 0 };
    if (assisted > 0) {
      this.awaitingAssist.push(this.current);
      const early = this.early;
      this.early = [];
      for (const bytes of early) this.takeAssist(bytes);
    }
    return this.appendPrimary(rest);
  }

  // The answer this message of the assisting connection completes, if any.
  takeAssist(message: Uint8Array): Answer | undefined {
    const arriving = this.awaitingAssist[0];
    if (!arriving) {
      this.early.push(message);
      return undefined;
    }
    const { body } = arriving.answer;
    if (arriving.primaryEnd + arriving.assistGot + message.length > body.length) {
      throw new SocketProtocolError("Assisting share longer than declared");
    }
    body.set(message, arriving.primaryEnd + arriving.assistGot);
    arriving.assistGot += message.length;
    if (arriving.primaryEnd + arriving.assistGot < body.length) return undefined;
    this.awaitingAssist.shift();
    return arriving.primaryGot === arriving.primaryEnd ? arriving.answer : undefined;
  }

  private appendPrimary(bytes: Uint8Array): Answer | undefined {
    const arriving = this.current!;
    const { body } = arriving.answer;
    if (arriving.primaryGot + bytes.length > arriving.primaryEnd) throw new SocketProtocolError("Answer longer than declared");
    if (body.buffer !== bytes.buffer) body.set(bytes, arriving.primaryGot);
    arriving.primaryGot += bytes.length;
    if (arriving.primaryGot < arriving.primaryEnd) return undefined;
    this.current = undefined;
    const assistDone = arriving.primaryEnd + arriving.assistGot === body.length;
    return assistDone ? arriving.answer : undefined;
  }
}

// An event's header names it and its listeners instead of a call.
function eventOf(fields: Record<string, unknown>): Answer["event"] {
  const { event, handlers } = fields;
  if (typeof event !== "string" || !Array.isArray(handlers) || !handlers.every((id) => typeof id === "number")) {
    return undefined;
  }
  return fields.counted === true ? { name: event, handlers: handlers as number[], counted: true } : { name: event, handlers: handlers as number[] };
}

// Read in place: a view object per message is garbage for the page's collector.
function littleEndianUint32(bytes: Uint8Array): number {
  return (bytes[0]! | (bytes[1]! << 8) | (bytes[2]! << 16) | (bytes[3]! << 24)) >>> 0;
}

// A lone piece is sent as it is, without a copy.
function joined(parts: Uint8Array[]): Uint8Array {
  return parts.length === 1 ? parts[0]! : concatBytes(parts);
}

// Commands over the command socket (docs/bridge.md): the same requests and
// answers as the scheme's POSTs, several times faster for large bodies. The
// page proves which webview it is with the secret the core gave it; calls
// made before the core accepts the first connection wait for it. A second,
// assisting connection carries half of each long answer. When the socket
// cannot be reached, or once a connection closes, calls go by the scheme
// while the page tries the socket again later, waiting twice as long after
// each failed try (1 s, 2 s ... 60 s), and uses it again once it connects.
// Counted events (work the core hands over one by one, at most a few hundred
// not yet carried out) are reported carried out in one small message at
// most every REPORT_CARRIED_MS, which also bounds how much of the page's
// time and memory a flood of them can take: the core refuses what is beyond
// its limit, so a page hears at most that many every REPORT_CARRIED_MS
// (about a thousand a second, far more than any show control sends), and
// each message it hears leaves garbage for its collector.
import {
  AnswerAssembler,
  frameCarried,
  frameRequest,
  SOCKET_READY,
  SocketProtocolError,
  type Answer,
} from "./socket_frames";
import { decodeAnswerBody, requestParts } from "./command_body";
import type { Transport } from "./transport";

// What the page's event bus installs as `__orvelleDeliverEventValue`.
export type DeliverEventValue = (name: string, payload: unknown, handlerIds: readonly number[]) => void;

export interface SocketInfo {
  port: number;
  secret: string;
}

// A WebSocket as far as the transport uses it (tests give their own).
export interface SocketLike {
  binaryType: string;
  onopen: ((event: unknown) => void) | null;
  onmessage: ((event: { data: unknown }) => void) | null;
  onclose: ((event: unknown) => void) | null;
  onerror: ((event: unknown) => void) | null;
  send(data: string | Uint8Array): void;
  close(): void;
}

export const SOCKET_CLOSED = "The connection to the core closed";
const CONNECT_TIMEOUT_MS = 5000;
export const RETRY_FIRST_MS = 1000;
export const RETRY_LONGEST_MS = 60000;
export const REPORT_CARRIED_MS = 250;

interface Call {
  resolve(value: unknown): void;
  reject(reason: unknown): void;
}

export function socketTransport(
  info: SocketInfo,
  fallback: Transport,
  open: (url: string) => SocketLike = (url) => new WebSocket(url) as unknown as SocketLike,
): Transport {
  let socket: SocketLike | undefined;
  let assistToken: string | undefined;
  let firstTry: Promise<boolean> | undefined;
  let retryTimer: ReturnType<typeof setTimeout> | undefined;
  let retryDelay = RETRY_FIRST_MS;
  let nextId = 1;
  const calls = new Map<number, Call>();
  let answers = new AnswerAssembler();
  // The connections of the current try; those of an earlier one are let go.
  let connections: SocketLike[] = [];
  // Counted events of the main connection carried out, and whether a report is due.
  let carried = 0;
  let reportTimer: ReturnType<typeof setTimeout> | undefined;

  function lose(): void {
    const lost = connections;
    connections = [];
    socket = undefined;
    assistToken = undefined;
    answers = new AnswerAssembler();
    // The core settles what the closed connection carried.
    carried = 0;
    clearTimeout(reportTimer);
    reportTimer = undefined;
    for (const connection of lost) connection.close();
    for (const call of calls.values()) call.reject(new Error(SOCKET_CLOSED));
    calls.clear();
    tryAgainLater();
  }

  function tryAgainLater(): void {
    if (retryTimer !== undefined) return;
    const wait = retryDelay;
    retryDelay = Math.min(retryDelay * 2, RETRY_LONGEST_MS);
    retryTimer = setTimeout(() => {
      retryTimer = undefined;
      void connect();
    }, wait);
  }

  function deliver(answer: Answer): void {
    if (answer.event) return deliverEvent(answer.event, answer);
    const call = calls.get(answer.id);
    if (!call) return;
    calls.delete(answer.id);
    try {
      const value = decodeAnswerBody(answer.type, answer.body);
      if (answer.status >= 200 && answer.status < 300) call.resolve(value);
      else call.reject(value);
    } catch (error) {
      call.reject(error);
    }
  }

  // Events go to the page's event bus, which is reachable by a name of its
  // own (it sits above the transports); without one nobody listens yet.
  // A counted event is the page's to report whatever became of it.
  function deliverEvent(event: NonNullable<Answer["event"]>, answer: Answer): void {
    try {
      const hook = (globalThis as { __orvelleDeliverEventValue?: DeliverEventValue }).__orvelleDeliverEventValue;
      if (!hook) return;
      let payload: unknown;
      try {
        payload = decodeAnswerBody(answer.type, answer.body);
      } catch {
        return;
      }
      hook(event.name, payload, event.handlers);
    } finally {
      if (event.counted) countCarried();
    }
  }

  function countCarried(): void {
    carried += 1;
    if (reportTimer !== undefined) return;
    const connection = socket;
    reportTimer = setTimeout(() => {
      reportTimer = undefined;
      if (connection && connection === socket) connection.send(frameCarried(carried));
    }, REPORT_CARRIED_MS);
  }

  function receive(data: unknown, assisting: boolean): void {
    try {
      if (!(data instanceof ArrayBuffer)) throw new SocketProtocolError("Answers are binary");
      const bytes = new Uint8Array(data);
      const answer = assisting ? answers.takeAssist(bytes) : answers.take(bytes);
      if (answer) deliver(answer);
    } catch {
      lose();
    }
  }

  // Resolves to the connection and its lane token once the core has
  // accepted it, or to undefined when it cannot be reached or is refused.
  function openConnection(assisting: boolean): Promise<{ connection: SocketLike; token: string } | undefined> {
    return new Promise((settle) => {
      let candidate: SocketLike;
      try {
        candidate = open(`ws://127.0.0.1:${info.port}/`);
      } catch {
        settle(undefined);
        return;
      }
      connections.push(candidate);
      let accepted = false;
      const timer = setTimeout(() => candidate.close(), CONNECT_TIMEOUT_MS);
      candidate.binaryType = "arraybuffer";
      candidate.onopen = () => candidate.send(info.secret);
      candidate.onmessage = (event) => {
        if (accepted) return receive(event.data, assisting);
        clearTimeout(timer);
        const word = typeof event.data === "string" ? event.data.split(" ") : [];
        if (word[0] !== SOCKET_READY) return candidate.close();
        accepted = true;
        settle({ connection: candidate, token: word[1] ?? "" });
      };
      candidate.onerror = () => candidate.close();
      candidate.onclose = () => {
        clearTimeout(timer);
        settle(undefined);
        // A connection let go with an earlier try ends nothing now.
        if (accepted && connections.includes(candidate)) lose();
        if (!accepted) connections = connections.filter((c) => c !== candidate);
      };
    });
  }

  // One try: the main connection, then (not waited for) the assisting one.
  async function connect(): Promise<boolean> {
    const main = await openConnection(false);
    if (!main) {
      tryAgainLater();
      return false;
    }
    socket = main.connection;
    retryDelay = RETRY_FIRST_MS;
    // Calls need not wait for the assisting connection; until it is
    // accepted, answers come whole on the main one.
    void openConnection(true).then((assist) => {
      if (assist && socket === main.connection) assistToken = assist.token;
    });
    return true;
  }

  return {
    async invoke(command, args) {
      // Only the first try is waited for; later ones go on behind the scheme.
      firstTry ??= connect();
      if (!socket) await firstTry;
      if (!socket) return fallback.invoke(command, args);
      const { type, parts } = requestParts(args);
      const id = nextId++;
      const answer = new Promise((resolve, reject) => calls.set(id, { resolve, reject }));
      const header = assistToken ? { id, command, type, assist: assistToken } : { id, command, type };
      for (const message of frameRequest(header, parts)) socket.send(message);
      return answer;
    },
  };
}

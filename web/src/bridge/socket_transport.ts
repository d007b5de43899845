// Commands over the command socket (docs/bridge.md): the same requests and
// answers as the scheme's POSTs, several times faster for large bodies. The
// page proves which webview it is with the secret the core gave it; calls
// made before the core accepts the connection wait for it. When the socket
// cannot be reached, or once it closes, calls go by the scheme instead.
import {
  AnswerAssembler,
  frameRequest,
  SOCKET_READY,
  SocketProtocolError,
  type Answer,
} from "./socket_frames";
import { decodeAnswerBody, requestParts, type Transport } from "./transport";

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
  let gone = false;
  let connecting: Promise<boolean> | undefined;
  let nextId = 1;
  const calls = new Map<number, Call>();
  const answers = new AnswerAssembler();

  function lose(which: SocketLike): void {
    gone = true;
    socket = undefined;
    which.close();
    for (const call of calls.values()) call.reject(new Error(SOCKET_CLOSED));
    calls.clear();
  }

  function deliver(answer: Answer): void {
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

  function receive(which: SocketLike, data: unknown): void {
    try {
      if (!(data instanceof ArrayBuffer)) throw new SocketProtocolError("Answers are binary");
      const answer = answers.take(new Uint8Array(data));
      if (answer) deliver(answer);
    } catch {
      lose(which);
    }
  }

  function connect(): Promise<boolean> {
    connecting ??= new Promise<boolean>((settle) => {
      let candidate: SocketLike;
      try {
        candidate = open(`ws://127.0.0.1:${info.port}/`);
      } catch {
        gone = true;
        settle(false);
        return;
      }
      const timer = setTimeout(() => candidate.close(), CONNECT_TIMEOUT_MS);
      candidate.binaryType = "arraybuffer";
      candidate.onopen = () => candidate.send(info.secret);
      candidate.onmessage = (event) => {
        if (socket) return receive(candidate, event.data);
        clearTimeout(timer);
        if (event.data !== SOCKET_READY) return candidate.close();
        socket = candidate;
        settle(true);
      };
      candidate.onerror = () => candidate.close();
      candidate.onclose = () => {
        clearTimeout(timer);
        settle(false);
        lose(candidate);
      };
    });
    return connecting;
  }

  return {
    async invoke(command, args) {
      if (!(await connect()) || gone || !socket) return fallback.invoke(command, args);
      const { type, parts } = requestParts(args);
      const id = nextId++;
      const answer = new Promise((resolve, reject) => calls.set(id, { resolve, reject }));
      for (const message of frameRequest({ id, command, type }, parts)) socket.send(message);
      return answer;
    },
  };
}

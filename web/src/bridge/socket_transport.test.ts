// The socket transport against a fake core that reads and writes the wire
// format with its own code (docs/bridge.md, "The command socket").
import { afterEach, describe, expect, it, vi } from "vitest";

import {
  REPORT_CARRIED_MS,
  RETRY_FIRST_MS,
  RETRY_LONGEST_MS,
  SOCKET_CLOSED,
  socketTransport,
  type SocketLike,
} from "./socket_transport";
import type { Transport } from "./transport";

const SECRET = "ab".repeat(32);

interface Request {
  id: number;
  command: string;
  type: string;
  body: Uint8Array;
}

// One connection as the core sees it.
class FakeConnection implements SocketLike {
  binaryType = "blob";
  onopen: SocketLike["onopen"] = null;
  onmessage: SocketLike["onmessage"] = null;
  onclose: SocketLike["onclose"] = null;
  onerror: SocketLike["onerror"] = null;
  sent: (string | Uint8Array)[] = [];
  messageSizes: number[] = [];
  requests: Request[] = [];
  // The page's reports of counted events carried out.
  carried: number[] = [];
  closed = false;
  private partial: (Request & { length: number; got: number }) | undefined;

  send(data: string | Uint8Array): void {
    this.sent.push(data);
    if (typeof data === "string") return;
    this.messageSizes.push(data.length);
    let bytes = data;
    if (!this.partial) {
      const n = new DataView(bytes.buffer, bytes.byteOffset).getUint32(0, true);
      const head = JSON.parse(Buffer.from(bytes.subarray(4, 4 + n)).toString("utf8"));
      if ("carried" in head) {
        expect(Object.keys(head)).toEqual(["carried"]);
        expect(bytes.length).toBe(4 + n);
        this.carried.push(head.carried);
        return;
      }
      this.partial = { ...head, body: new Uint8Array(head.length), got: 0 };
      bytes = bytes.subarray(4 + n);
    }
    const request = this.partial!;
    request.body.set(bytes, request.got);
    request.got += bytes.length;
    if (request.got === request.length) {
      this.requests.push({ id: request.id, command: request.command, type: request.type, body: request.body });
      this.partial = undefined;
    }
  }

  close(): void {
    if (this.closed) return;
    this.closed = true;
    this.onclose?.({});
  }

  // The core's side.
  open() {
    this.onopen?.({});
  }
  say(data: string | Uint8Array) {
    this.onmessage?.({ data: typeof data === "string" ? data : data.slice().buffer });
  }
  // The header and the first `cut` bytes of the body, then the rest `cut` bytes at a time.
  answer(id: number, status: number, type: string, body: Uint8Array | string, cut = Infinity) {
    this.frame({ id, status, type }, body, cut);
  }
  event(name: string, handlers: unknown, type: string, body: Uint8Array | string, cut = Infinity) {
    this.frame({ event: name, handlers, type }, body, cut);
  }
  countedEvent(name: string, body: string) {
    this.frame({ event: name, handlers: [1], counted: true, type: "application/json" }, body, Infinity);
  }
  frame(fields: Record<string, unknown>, body: Uint8Array | string, cut: number) {
    const bytes = Buffer.from(body);
    const head = Buffer.from(JSON.stringify({ ...fields, length: bytes.length }));
    const length = Buffer.alloc(4);
    length.writeUInt32LE(head.length);
    this.say(new Uint8Array(Buffer.concat([length, head, bytes.subarray(0, cut)])));
    for (let at = cut; at < bytes.length; at += cut) this.say(new Uint8Array(bytes.subarray(at, at + cut)));
  }
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

// The JSON headers of the requests sent on a connection.
function sentHeaders(connection: FakeConnection): Record<string, unknown>[] {
  return connection.sent
    .filter((m): m is Uint8Array => typeof m !== "string")
    .flatMap((m) => {
      const n = new DataView(m.buffer, m.byteOffset).getUint32(0, true);
      try {
        return [JSON.parse(Buffer.from(m.subarray(4, 4 + n)).toString("utf8")) as Record<string, unknown>];
      } catch {
        return [];
      }
    });
}

function setUp() {
  const connections: FakeConnection[] = [];
  const fallbackCalls: string[] = [];
  const fallback: Transport = {
    invoke: async (command) => {
      fallbackCalls.push(command);
      return `scheme:${command}`;
    },
  };
  const transport = socketTransport({ port: 4711, secret: SECRET }, fallback, (url) => {
    expect(url).toBe("ws://127.0.0.1:4711/");
    const connection = new FakeConnection();
    connections.push(connection);
    return connection;
  });
  return { transport, connections, fallbackCalls };
}

async function readyConnection() {
  const setup = setUp();
  const first = setup.transport.invoke("is_debug", {});
  const connection = setup.connections[0]!;
  connection.open();
  connection.say("ready");
  await settle();
  connection.answer(connection.requests[0]!.id, 200, "application/json", "false");
  expect(await first).toBe(false);
  return { ...setup, connection };
}

describe("socket transport", () => {
  it("shows its secret first, holds calls until the core is ready, then sends them over the socket", async () => {
    const { transport, connections, fallbackCalls } = setUp();
    const call = transport.invoke("get_recent_files", { limit: 3 });
    const connection = connections[0]!;
    connection.open();
    expect(connection.sent).toEqual([SECRET]);
    connection.say("ready");
    await settle();
    expect(connection.requests).toEqual([
      { id: 1, command: "get_recent_files", type: "application/json", body: new TextEncoder().encode('{"limit":3}') },
    ]);
    connection.answer(1, 200, "application/json", '["a.shw"]');
    expect(await call).toEqual(["a.shw"]);
    expect(fallbackCalls).toEqual([]);
    // Then the assisting connection, which shows the same secret.
    expect(connections).toHaveLength(2);
    connections[1]!.open();
    expect(connections[1]!.sent).toEqual([SECRET]);
  });

  it("gives each answer to its own call, whatever the order, as JSON, bytes or the mixed form, and rejects with a failure's text", async () => {
    const { transport, connection } = await readyConnection();
    const calls = ["a", "b", "c", "d"].map((name) => transport.invoke(name, {}));
    await settle();
    const [a, b, c, d] = connection.requests.slice(1).map((r) => r.id);
    connection.answer(d!, 400, "application/json", '"Command d not found"');
    connection.answer(b!, 200, "application/octet-stream", new Uint8Array([1, 2, 3]), 1);
    const section = Buffer.alloc(8);
    section.writeBigUInt64LE(2n);
    const json = Buffer.from('{"x":{"$bytes":0}}');
    const head = Buffer.alloc(4);
    head.writeUInt32LE(json.length);
    connection.answer(c!, 200, "application/x-orvelle-mixed", new Uint8Array(Buffer.concat([head, json, section, Buffer.from([9, 8])])));
    connection.answer(a!, 200, "application/json", "null");
    await expect(calls[3]).rejects.toBe("Command d not found");
    expect(await calls[1]).toEqual(new Uint8Array([1, 2, 3]));
    expect(await calls[2]).toEqual({ x: new Uint8Array([9, 8]) });
    expect(await calls[0]).toBeNull();
  });

  describe("events on the connection", () => {
    const heard: { name: string; payload: unknown; handlers: readonly number[] }[] = [];
    const hooks = globalThis as { __orvelleDeliverEventValue?: unknown };
    afterEach(() => {
      delete hooks.__orvelleDeliverEventValue;
      heard.length = 0;
    });

    it("go to the page's event bus with byte fields as bytes, between answers, without disturbing them", async () => {
      hooks.__orvelleDeliverEventValue = (name: string, payload: unknown, handlers: readonly number[]) =>
        heard.push({ name, payload, handlers });
      const { transport, connection } = await readyConnection();
      const call = transport.invoke("slow", {});
      await settle();
      const section = Buffer.alloc(8);
      section.writeBigUInt64LE(3n);
      const json = Buffer.from('{"docKind":"show","update":{"$bytes":0}}');
      const head = Buffer.alloc(4);
      head.writeUInt32LE(json.length);
      const mixed = new Uint8Array(Buffer.concat([head, json, section, Buffer.from([7, 8, 9])]));
      connection.event("crdt_update_1", [3, 5], "application/x-orvelle-mixed", mixed, 10);
      connection.event("WindowTitleChange", [1], "application/json", '"Storm - edited"');
      connection.answer(connection.requests[1]!.id, 200, "application/json", "42");
      expect(await call).toBe(42);
      expect(heard).toEqual([
        { name: "crdt_update_1", payload: { docKind: "show", update: new Uint8Array([7, 8, 9]) }, handlers: [3, 5] },
        { name: "WindowTitleChange", payload: "Storm - edited", handlers: [1] },
      ]);
    });

    it("reports the counted ones carried out, all it took since the last report, at most every REPORT_CARRIED_MS", async () => {
      hooks.__orvelleDeliverEventValue = (name: string, payload: unknown, handlers: readonly number[]) =>
        heard.push({ name, payload, handlers });
      const { connection } = await readyConnection();
      vi.useFakeTimers();
      try {
        connection.countedEvent("osc_ui_behavior", '{"behavior":"go"}');
        connection.event("Message", [1], "application/json", '"hello"');
        connection.countedEvent("osc_ui_behavior", '{"behavior":"back"}');
        // One the page could not read is off its hands all the same.
        connection.countedEvent("osc_ui_behavior", "{not json");
        expect(heard.map((e) => e.payload)).toEqual([{ behavior: "go" }, "hello", { behavior: "back" }]);
        await vi.advanceTimersByTimeAsync(REPORT_CARRIED_MS - 1);
        expect(connection.carried).toEqual([]);
        await vi.advanceTimersByTimeAsync(1);
        expect(connection.carried).toEqual([3]);
        connection.countedEvent("osc_ui_behavior", '{"behavior":"go"}');
        connection.countedEvent("osc_ui_behavior", '{"behavior":"go"}');
        await vi.advanceTimersByTimeAsync(REPORT_CARRIED_MS);
        expect(connection.carried).toEqual([3, 5]);
        // A connection that closed before its report is settled by the core.
        connection.countedEvent("osc_ui_behavior", '{"behavior":"go"}');
        connection.close();
        await vi.advanceTimersByTimeAsync(REPORT_CARRIED_MS);
        expect(connection.carried).toEqual([3, 5]);
      } finally {
        vi.useRealTimers();
      }
    });

    it.each([
      { name: "handlers that are not numbers", handlers: ["1"] },
      { name: "no handlers", handlers: undefined },
    ])("an event header with $name ends the connection", async ({ handlers }) => {
      hooks.__orvelleDeliverEventValue = () => heard.push({ name: "", payload: null, handlers: [] });
      const { transport, connection } = await readyConnection();
      const call = transport.invoke("waiting", {});
      await settle();
      connection.event("Message", handlers, "application/json", "null");
      await expect(call).rejects.toThrow(SOCKET_CLOSED);
      expect(connection.closed).toBe(true);
      expect(heard).toEqual([]);
    });
  });

  it("sends a large byte argument in messages of at most 1 MiB that the core reads back intact", async () => {
    const { transport, connection } = await readyConnection();
    const data = new Uint8Array(3 * (1 << 20) + 123);
    for (let i = 0; i < data.length; i++) data[i] = (i * 13) & 255;
    void transport.invoke("save_pdf", { pdf: data, name: "x" });
    await settle();
    const request = connection.requests[1]!;
    expect(request.type).toBe("application/x-orvelle-mixed");
    expect(Math.max(...connection.messageSizes)).toBeLessThanOrEqual(1 << 20);
    const n = new DataView(request.body.buffer).getUint32(0, true);
    expect(JSON.parse(Buffer.from(request.body.subarray(4, 4 + n)).toString())).toEqual({ pdf: { $bytes: 0 }, name: "x" });
    const section = request.body.subarray(4 + n + 8);
    expect(section.length === data.length && section.every((v, i) => v === data[i])).toBe(true);
  });

  it("names its accepted assisting connection in requests and joins an answer shared between the two, in either order", async () => {
    const { transport, connection, connections } = await readyConnection();
    const assist = connections[1]!;
    assist.open();
    assist.say("ready lane-7");
    await settle();
    const calls = [transport.invoke("first", {}), transport.invoke("second", {})];
    await settle();
    const [first, second] = connection.requests.slice(1);
    expect([first!.body, second!.body].map((b) => Buffer.from(b).toString())).toEqual(["{}", "{}"]);
    const body = new Uint8Array(10);
    for (let i = 0; i < 10; i++) body[i] = i + 1;
    const headerOf = (id: number) => {
      const head = Buffer.from(JSON.stringify({ id, status: 200, type: "application/octet-stream", length: 10, assisted: 4 }));
      const n = Buffer.alloc(4);
      n.writeUInt32LE(head.length);
      return Buffer.concat([n, head]);
    };
    // The first answer's share on the assisting connection comes before its header, the second's after.
    assist.say(body.subarray(6));
    connection.say(new Uint8Array(Buffer.concat([headerOf(first!.id), Buffer.from(body.subarray(0, 3))])));
    connection.say(body.subarray(3, 6));
    connection.say(new Uint8Array(Buffer.concat([headerOf(second!.id), Buffer.from(body.subarray(0, 6))])));
    assist.say(body.subarray(6, 8));
    assist.say(body.subarray(8));
    expect(await calls[0]).toEqual(body);
    expect(await calls[1]).toEqual(body);
    expect(sentHeaders(connection).slice(1).map((h) => h.assist)).toEqual(["lane-7", "lane-7"]);
  });

  it.each([
    ["closes without a word", (c: FakeConnection) => c.close()],
    ["answers something other than ready", (c: FakeConnection) => c.say("no")],
  ])("goes by the scheme when the core %s, for that call and the later ones until it tries again", async (_name, refuse) => {
    const { transport, connections, fallbackCalls } = setUp();
    const first = transport.invoke("one", {});
    connections[0]!.open();
    refuse(connections[0]!);
    expect(await first).toBe("scheme:one");
    expect(await transport.invoke("two", {})).toBe("scheme:two");
    expect(fallbackCalls).toEqual(["one", "two"]);
    expect(connections).toHaveLength(1);
  });

  it.each([
    ["the connection closes", (c: FakeConnection) => c.close()],
    ["an answer is malformed", (c: FakeConnection) => c.say(new Uint8Array([200, 0, 0, 0, 1]))],
    ["an answer comes as text", (c: FakeConnection) => c.say("surprise")],
    ["the assisting connection closes", (_c: FakeConnection, assist: FakeConnection) => assist.close()],
  ])("fails the calls under way when %s, and sends later ones by the scheme until it tries again", async (_name, breakIt) => {
    const { transport, connection, connections, fallbackCalls } = await readyConnection();
    connections[1]!.open();
    connections[1]!.say("ready lane-1");
    const underWay = transport.invoke("long", {});
    await settle();
    breakIt(connection, connections[1]!);
    await expect(underWay).rejects.toThrow(SOCKET_CLOSED);
    expect(connection.closed).toBe(true);
    expect(await transport.invoke("later", {})).toBe("scheme:later");
    expect(fallbackCalls).toEqual(["later"]);
  });

  describe("after losing the socket", () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    it("tries again later, waiting twice as long after each failed try, and uses the socket again once accepted", async () => {
      const { transport, connection, connections, fallbackCalls } = await readyConnection();
      vi.useFakeTimers();
      connection.close();
      expect(await transport.invoke("meanwhile", {})).toBe("scheme:meanwhile");
      // Each failed try (refused, or no answer) doubles the wait before the next.
      let wait = RETRY_FIRST_MS;
      for (const refuse of [(c: FakeConnection) => c.close(), (c: FakeConnection) => c.say("no"), () => {}]) {
        const before = connections.length;
        await vi.advanceTimersByTimeAsync(wait - 1);
        expect(connections).toHaveLength(before);
        await vi.advanceTimersByTimeAsync(1);
        expect(connections).toHaveLength(before + 1);
        const attempt = connections.at(-1)!;
        attempt.open();
        expect(attempt.sent).toEqual([SECRET]);
        refuse(attempt);
        if (attempt.closed) {
          wait *= 2;
          continue;
        }
        // No answer at all: the try gives up on its own.
        await vi.advanceTimersByTimeAsync(5000);
        expect(attempt.closed).toBe(true);
        wait *= 2;
      }
      // Accepted: calls take the socket again, and a later loss waits the first delay again.
      await vi.advanceTimersByTimeAsync(wait);
      const back = connections.at(-1)!;
      back.open();
      back.say("ready");
      await vi.advanceTimersByTimeAsync(0);
      const call = transport.invoke("again", {});
      await vi.advanceTimersByTimeAsync(0);
      expect(back.requests.map((r) => r.command)).toEqual(["again"]);
      back.answer(back.requests[0]!.id, 200, "application/json", "7");
      expect(await call).toBe(7);
      expect(fallbackCalls).toEqual(["meanwhile"]);
      back.close();
      const count = connections.length;
      await vi.advanceTimersByTimeAsync(RETRY_FIRST_MS);
      expect(connections.length).toBeGreaterThan(count);
    });

    it("never waits longer than a minute between tries", async () => {
      const { connection, connections } = await readyConnection();
      vi.useFakeTimers();
      connection.close();
      for (let i = 0; i < 10; i++) {
        await vi.advanceTimersByTimeAsync(RETRY_LONGEST_MS);
        connections.at(-1)!.close();
      }
      const before = connections.length;
      await vi.advanceTimersByTimeAsync(RETRY_LONGEST_MS);
      expect(connections).toHaveLength(before + 1);
    });
  });
});

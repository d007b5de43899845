// The POST transport against a real HTTP server on loopback that reads and
// writes the wire format independently of the page's own codec.
import { createServer, type IncomingMessage, type Server } from "node:http";
import type { AddressInfo } from "node:net";
import { afterAll, beforeAll, describe, expect, it } from "vitest";

import { ipcTransport } from "./ipc_transport";
import type { Transport } from "./transport";

interface Seen {
  type: string;
  json: unknown;
  parts: number[][];
}

// Reads a request body as docs/bridge.md lays it out.
function readBody(type: string, body: Buffer): Seen {
  if (type === "application/octet-stream") return { type, json: null, parts: [[...body]] };
  if (type === "application/json") return { type, json: JSON.parse(body.toString("utf8")), parts: [] };
  const n = body.readUInt32LE(0);
  const json = JSON.parse(body.subarray(4, 4 + n).toString("utf8"));
  const parts: number[][] = [];
  for (let at = 4 + n; at < body.length; ) {
    const len = Number(body.readBigUInt64LE(at));
    parts.push([...body.subarray(at + 8, at + 8 + len)]);
    at += 8 + len;
  }
  return { type, json, parts };
}

function mixedAnswer(json: unknown, parts: Buffer[]): Buffer {
  const text = Buffer.from(JSON.stringify(json));
  const head = Buffer.alloc(4);
  head.writeUInt32LE(text.length);
  const chunks: Buffer[] = [head, text];
  for (const part of parts) {
    const len = Buffer.alloc(8);
    len.writeBigUInt64LE(BigInt(part.length));
    chunks.push(len, part);
  }
  return Buffer.concat(chunks);
}

async function collect(req: IncomingMessage): Promise<Buffer> {
  const chunks: Buffer[] = [];
  for await (const chunk of req) chunks.push(chunk as Buffer);
  return Buffer.concat(chunks);
}

const answers: Record<string, (seen: Seen) => [number, string, Buffer]> = {
  echo: (seen) => [200, "application/json", Buffer.from(JSON.stringify(seen))],
  pdf: () => [200, "application/octet-stream", Buffer.from([37, 80, 68, 70])],
  file_to_load: () => [
    200,
    "application/x-orvelle-mixed",
    mixedAnswer({ pdfData: { $bytes: 0 }, fileName: "a.shw", filePath: null }, [Buffer.from([1, 2])]),
  ],
  broken_mixed: () => [200, "application/x-orvelle-mixed", Buffer.from([9, 0, 0, 0, 123])],
  fails: () => [400, "application/json", Buffer.from(JSON.stringify("Command fails not found"))],
  fails_oddly: () => [400, "text/plain", Buffer.from("<html>gateway</html>")],
};

describe("the POST transport", () => {
  let server: Server;
  let transport: Transport;
  const paths: string[] = [];

  beforeAll(async () => {
    server = createServer(async (req, res) => {
      paths.push(req.url ?? "");
      const name = decodeURIComponent((req.url ?? "").slice("/__ipc/".length));
      const seen = readBody(req.headers["content-type"] ?? "", await collect(req));
      const [status, type, body] = (answers[name] ?? answers.echo!)(seen);
      res.writeHead(status, { "Content-Type": type }).end(body);
    });
    await new Promise<void>((done) => server.listen(0, "127.0.0.1", done));
    transport = ipcTransport(`http://127.0.0.1:${(server.address() as AddressInfo).port}`);
  });
  afterAll(() => new Promise<void>((done) => server.close(() => done())));

  it.each([
    ["JSON arguments", { path: "/tmp/x", n: 2 }, { type: "application/json", json: { path: "/tmp/x", n: 2 }, parts: [] }],
    ["raw bytes", new Uint8Array([0, 1, 255]), { type: "application/octet-stream", json: null, parts: [[0, 1, 255]] }],
    [
      "arguments holding bytes",
      { showFile: { cues: [] }, pdfData: new Uint8Array([37, 80]), extra: { vv: new Uint8Array([]) } },
      {
        type: "application/x-orvelle-mixed",
        json: { showFile: { cues: [] }, pdfData: { $bytes: 0 }, extra: { vv: { $bytes: 1 } } },
        parts: [[37, 80], []],
      },
    ],
  ])("sends %s in its own form", async (_name, args, seen) => {
    expect(await transport.invoke("echo", args)).toEqual(seen);
  });

  it("addresses the command by its encoded name", async () => {
    await transport.invoke("platform:window.minimize", {});
    expect(paths.at(-1)).toBe("/__ipc/platform%3Awindow.minimize");
  });

  it.each([
    ["a bytes answer", "pdf", new Uint8Array([37, 80, 68, 70])],
    ["a mixed answer", "file_to_load", { pdfData: new Uint8Array([1, 2]), fileName: "a.shw", filePath: null }],
  ])("reads %s as Uint8Array values", async (_name, command, expected) => {
    expect(await transport.invoke(command, {})).toEqual(expected);
  });

  it("rejects with the core's error text", async () => {
    await expect(transport.invoke("fails", {})).rejects.toBe("Command fails not found");
  });

  it.each([
    ["a failure that is no JSON string", "fails_oddly"],
    ["a malformed mixed answer", "broken_mixed"],
  ])("rejects %s with a value that is not text", async (_name, command) => {
    const error = await transport.invoke(command, {}).catch((e: unknown) => e);
    expect(error).toBeDefined();
    expect(typeof error).not.toBe("string");
  });

  it("rejects with a non-text value when the core cannot be reached", async () => {
    const unreachable = ipcTransport("http://127.0.0.1:1");
    const error = await unreachable.invoke("is_debug", {}).catch((e: unknown) => e);
    expect(typeof error).not.toBe("string");
  });
});

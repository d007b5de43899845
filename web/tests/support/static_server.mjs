// Serves the built pages over HTTP for browser tests, with a stand-in for
// the core: page commands (POST /__ipc/<name>) are answered by `commands`.
import { createServer } from "node:http";
import { readFile } from "node:fs/promises";
import { extname, join, normalize } from "node:path";

import { answerBody, decodeMixed } from "./byte_bodies.mjs";

const types = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".mjs": "text/javascript; charset=utf-8",
  ".pdf": "application/pdf",
  ".css": "text/css; charset=utf-8",
  ".wasm": "application/wasm",
  ".json": "application/json",
  ".svg": "image/svg+xml",
};

export async function startPageServer(root, initialCommands = {}) {
  const calls = [];
  let commands = initialCommands;
  const server = createServer(async (req, res) => {
    const url = new URL(req.url, "http://localhost");
    if (url.pathname.startsWith("/__ipc/")) {
      const name = decodeURIComponent(url.pathname.slice(7));
      const chunks = [];
      for await (const chunk of req) chunks.push(chunk);
      const raw = Buffer.concat(chunks);
      calls.push({ name, args: readArgs(req.headers["content-type"], raw) });
      const handler = commands[name];
      const [status, value] = handler ? await answer(handler, calls.at(-1).args) : [400, `Command ${name} not found`];
      const [type, body] = status === 200 ? answerBody(value) : ["application/json", JSON.stringify(value ?? null)];
      res.writeHead(status, { "Content-Type": type });
      res.end(body);
      return;
    }
    const path = normalize(join(root, url.pathname));
    if (!path.startsWith(root)) {
      res.writeHead(403).end();
      return;
    }
    try {
      const data = await readFile(path);
      res.writeHead(200, { "Content-Type": types[extname(path)] ?? "application/octet-stream" });
      res.end(data);
    } catch {
      res.writeHead(404).end();
    }
  });
  await new Promise((done) => server.listen(0, "127.0.0.1", done));
  const { port } = server.address();
  return {
    url: `http://127.0.0.1:${port}`,
    calls,
    // Later requests are answered by `next`.
    setCommands: (next) => (commands = next),
    close: () => new Promise((done) => server.close(done)),
  };
}

// JSON arguments as an object, the mixed form as an object with byte values; raw bytes as bytes.
function readArgs(type, raw) {
  if (raw.length === 0) return {};
  if ((type ?? "application/json").startsWith("application/json")) return JSON.parse(raw.toString("utf8"));
  if (type.startsWith("application/x-orvelle-mixed")) return decodeMixed(raw);
  return raw;
}

// A handler answers with its value, or fails (status 400) with the text it throws.
async function answer(handler, args) {
  try {
    return [200, await handler(args)];
  } catch (error) {
    return [400, typeof error === "string" ? error : String(error)];
  }
}

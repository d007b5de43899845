// Calls into the core over the command socket from inside a page of the real
// application, with a client written apart from the pages' own (docs/bridge.md,
// "The command socket"): installs window.__socket in the current window.

// Defines window.__newSocketClient() → {open(secret), call(name, type, bytes),
// callJson(name, args), closed, events}, and window.__socket, one such client.
// `events` collects the events the core sent on the connection, as
// {name, handlers, type, body}.
// open() resolves to "ready", or to "closed" when the core refuses.
export async function installSocketClient(browser) {
  await browser.execute(() => {
   window.__newSocketClient = () => {
    const MAX = 1 << 20;
    const frame = (head, body) => {
      const text = new TextEncoder().encode(JSON.stringify({ ...head, length: body.length }));
      const room = MAX - 4 - text.length;
      const first = new Uint8Array(4 + text.length + Math.min(room, body.length));
      new DataView(first.buffer).setUint32(0, text.length, true);
      first.set(text, 4);
      first.set(body.subarray(0, room), 4 + text.length);
      const out = [first];
      for (let at = room; at < body.length; at += MAX) out.push(body.subarray(at, at + MAX));
      return out;
    };
    const client = { closed: false, pending: new Map(), next: 1, current: null, socket: null, assisting: false, shares: [], events: [] };
    client.open = (secret, port = window.__orvelleShell.socket.port) =>
      new Promise((done) => {
        const socket = new WebSocket(`ws://127.0.0.1:${port}/`);
        socket.binaryType = "arraybuffer";
        client.socket = socket;
        socket.onopen = () => socket.send(secret);
        socket.onclose = () => {
          client.closed = true;
          done("closed");
          for (const resolve of client.pending.values()) resolve({ status: -1 });
        };
        socket.onmessage = (event) => {
          // "ready <lane token>": the word is what the tests look at.
          if (typeof event.data === "string") {
            client.token = event.data.split(" ")[1];
            return done(event.data.split(" ")[0]);
          }
          let bytes = new Uint8Array(event.data);
          // An assisting connection carries only shares of answers' bodies.
          if (client.assisting) return client.shares.push(bytes);
          if (!client.current) {
            const n = new DataView(event.data).getUint32(0, true);
            const head = JSON.parse(new TextDecoder().decode(bytes.subarray(4, 4 + n)));
            client.current = { head, parts: [], got: 0 };
            bytes = bytes.subarray(4 + n);
          }
          const answer = client.current;
          answer.parts.push(bytes);
          answer.got += bytes.length;
          if (answer.got < answer.head.length - (answer.head.assisted ?? 0)) return;
          client.current = null;
          const body = new Uint8Array(answer.got);
          let at = 0;
          for (const part of answer.parts) {
            body.set(part, at);
            at += part.length;
          }
          if (typeof answer.head.event === "string") {
            return client.events.push({ name: answer.head.event, handlers: answer.head.handlers, type: answer.head.type, body });
          }
          const resolve = client.pending.get(answer.head.id);
          client.pending.delete(answer.head.id);
          resolve?.({ status: answer.head.status, type: answer.head.type, assisted: answer.head.assisted ?? 0, body });
        };
      });
    client.call = (command, type, body, extra = {}) =>
      new Promise((resolve) => {
        const id = client.next++;
        client.pending.set(id, resolve);
        for (const message of frame({ id, command, type, ...extra }, body)) client.socket.send(message);
      });
    // A JSON call; resolves to {status, body} like core_calls' call().
    client.callJson = async (command, args) => {
      const answer = await client.call(command, "application/json", new TextEncoder().encode(JSON.stringify(args)));
      if (answer.status < 0) return answer;
      return { status: answer.status, body: JSON.parse(new TextDecoder().decode(answer.body)) };
    };
    return client;
   };
   window.__socket = window.__newSocketClient();
   window.__sockets = {};
  });
}

// Opens a connection named `name` in the current window with its own secret
// (or `secret`); resolves to "ready" or "closed".
export async function openSocket(browser, name = "own", secret = null) {
  return browser.executeAsync(
    (key, given, done) => {
      window.__sockets[key] = window.__newSocketClient();
      window.__sockets[key].open(given ?? window.__orvelleShell.socket.secret).then(done);
    },
    name,
    secret,
  );
}

// A JSON call on connection `name`; resolves to {status, body}, status -1 when the connection closed.
export async function socketCall(browser, name, command, args = {}) {
  return browser.executeAsync((key, c, payload, done) => window.__sockets[key].callJson(c, payload).then(done), name, command, args);
}

export async function socketClosed(browser, name) {
  return browser.execute((key) => window.__sockets[key].closed, name);
}

// This window's socket port and secret.
export async function socketOf(browser) {
  return browser.execute(() => ({ ...window.__orvelleShell.socket }));
}

// Bytes across the page ↔ core bridge of the real application, through the
// pages' own transports (bundled from web/src/bridge and loaded into a page):
// a page sends 50 MB to the core as a byte argument, and the core answers
// with 50 MB; each way is timed inside the page, from the call to the bytes
// in hand. Both transports are measured: the command socket (what pages use)
// and the custom scheme (their fallback), and small JSON calls one after
// another on each.
import { createRequire } from "node:module";
import { fileURLToPath } from "node:url";

import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";

const size = Number(process.env.BRIDGE_BENCH_BYTES ?? 50 * 1000 * 1000);
const rounds = Number(process.env.BRIDGE_BENCH_ROUNDS ?? 5);
const smallCalls = Number(process.env.BRIDGE_BENCH_LATENCY_CALLS ?? 200);

const webDir = fileURLToPath(new URL("../../web/", import.meta.url));

async function bundledTransports() {
  const esbuild = createRequire(`${webDir}package.json`)("esbuild");
  const built = await esbuild.build({
    stdin: {
      contents:
        'export { socketTransport } from "./src/bridge/socket_transport";' +
        'export { ipcTransport } from "./src/bridge/ipc_transport";',
      resolveDir: webDir,
      loader: "ts",
    },
    bundle: true,
    format: "iife",
    globalName: "__bridgeUnderTest",
    target: "es2022",
    write: false,
  });
  // WebDriver runs the text as a function body: the global is set explicitly.
  return `${built.outputFiles[0].text}\nwindow.__bridgeUnderTest = __bridgeUnderTest;`;
}

async function measure(browser, via) {
  return browser.executeAsync(
    (bytes, transportName, calls, done) => {
      const { socketTransport, ipcTransport } = window.__bridgeUnderTest;
      window.__benchSocket ??= socketTransport(window.__orvelleShell.socket, {
        invoke: () => Promise.reject("the command socket is not reachable"),
      });
      const transport = transportName === "socket" ? window.__benchSocket : ipcTransport();
      const data = new Uint8Array(bytes);
      for (let i = 0; i < bytes; i++) data[i] = (i * 31) & 255;
      (async () => {
        const t0 = performance.now();
        const counted = await transport.invoke("platform:automation.bytes_sink", { data });
        const t1 = performance.now();
        const received = (await transport.invoke("platform:automation.bytes_source", { size: bytes })).bytes;
        const t2 = performance.now();
        for (let i = 0; i < calls; i++) await transport.invoke("is_debug", {});
        const t3 = performance.now();
        const intact = received.length === bytes && received[bytes - 1] === ((bytes - 1) * 31) % 256;
        done({ upMs: t1 - t0, downMs: t2 - t1, callMs: (t3 - t2) / Math.max(1, calls), counted, intact });
      })().catch((error) => done({ error: String(error) }));
    },
    size,
    via,
    smallCalls,
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const rate = (ms) => (size / 1e6 / (ms / 1000)).toFixed(0);

const transports = await bundledTransports();
const app = await startApp();
try {
  await switchToPage(app.browser, "/pages/welcome/index.html");
  await app.browser.setTimeout({ script: 120000 });
  await app.browser.execute(transports);
  console.log(`bytes per call: ${size} (${rounds} rounds, median)`);
  console.log(`| transport | direction | time (ms) | rate (MB/s) | goal |`);
  const latencies = [];
  for (const via of ["socket", "scheme"]) {
    const up = [];
    const down = [];
    const call = [];
    for (let i = 0; i < rounds; i++) {
      const result = await measure(app.browser, via);
      if (result.error || result.counted !== size || !result.intact) throw new Error(JSON.stringify(result));
      up.push(result.upMs);
      down.push(result.downMs);
      call.push(result.callMs);
    }
    console.log(`| ${via} | page → core | ${median(up).toFixed(0)} | ${rate(median(up))} | ≥ 200 |`);
    console.log(`| ${via} | core → page | ${median(down).toFixed(0)} | ${rate(median(down))} | ≥ 200 |`);
    latencies.push(`${via} ${median(call).toFixed(2)} ms`);
  }
  console.log(`small JSON call, one after another (median per call): ${latencies.join(", ")}`);
} finally {
  await app.stop();
}

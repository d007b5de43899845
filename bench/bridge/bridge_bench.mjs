// Bytes across the page ↔ core bridge of the real application: a page sends
// 50 MB to the core in the mixed form, and the core answers 50 MB back; each
// way is timed inside the page, from the call to the bytes in hand.
import { startApp, switchToPage } from "../../web/tests/support/app_driver.mjs";

const size = Number(process.env.BRIDGE_BENCH_BYTES ?? 50 * 1000 * 1000);
const rounds = Number(process.env.BRIDGE_BENCH_ROUNDS ?? 5);

async function measure(browser) {
  return browser.executeAsync(
    (bytes, done) => {
      const data = new Uint8Array(bytes);
      for (let i = 0; i < bytes; i++) data[i] = (i * 31) & 255;
      // The mixed form: u32 JSON length, the JSON, then u64 length + bytes.
      const encode = (json, section) => {
        const text = new TextEncoder().encode(json);
        const out = new Uint8Array(4 + text.length + 8 + section.length);
        const view = new DataView(out.buffer);
        view.setUint32(0, text.length, true);
        out.set(text, 4);
        view.setBigUint64(4 + text.length, BigInt(section.length), true);
        out.set(section, 4 + text.length + 8);
        return out;
      };
      const post = (name, type, body) =>
        fetch(`/__ipc/${name}`, { method: "POST", headers: { "Content-Type": type }, body });
      (async () => {
        const t0 = performance.now();
        const up = await post("platform:automation.bytes_sink", "application/x-orvelle-mixed",
          encode('{"data":{"$bytes":0}}', data));
        const counted = await up.json();
        const t1 = performance.now();
        const down = await post("platform:automation.bytes_source", "application/json", JSON.stringify({ size: bytes }));
        const body = new Uint8Array(await down.arrayBuffer());
        const view = new DataView(body.buffer);
        const jsonLength = view.getUint32(0, true);
        const sectionLength = Number(view.getBigUint64(4 + jsonLength, true));
        const received = body.subarray(4 + jsonLength + 8, 4 + jsonLength + 8 + sectionLength);
        const t2 = performance.now();
        const intact = received.length === bytes && received[bytes - 1] === ((bytes - 1) * 31) % 256;
        done({ upMs: t1 - t0, downMs: t2 - t1, counted, intact, type: down.headers.get("Content-Type") });
      })().catch((error) => done({ error: String(error) }));
    },
    size,
  );
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

const app = await startApp();
try {
  await switchToPage(app.browser, "/pages/welcome/index.html");
  await app.browser.setTimeout({ script: 120000 });
  const up = [];
  const down = [];
  for (let i = 0; i < rounds; i++) {
    const result = await measure(app.browser);
    if (result.error || result.counted !== size || !result.intact) throw new Error(JSON.stringify(result));
    up.push(result.upMs);
    down.push(result.downMs);
  }
  const rate = (ms) => (size / 1e6 / (ms / 1000)).toFixed(0);
  console.log(`bytes per call: ${size} (${rounds} rounds, median)`);
  console.log(`| direction | time (ms) | rate (MB/s) | goal |`);
  console.log(`| page → core | ${median(up).toFixed(0)} | ${rate(median(up))} | ≥ 200 |`);
  console.log(`| core → page | ${median(down).toFixed(0)} | ${rate(median(down))} | ≥ 200 |`);
} finally {
  await app.stop();
}

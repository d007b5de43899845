// Runs the CRDT workloads of crdt_bench.cpp on our WebAssembly build, Yjs and
// loro-crdt (from web/node_modules), adds the native figures of crdt_bench,
// and prints one table.
//
//   node --expose-gc bench/crdt/compare.mjs <build dir>
//
// <build dir> holds wasm-out/orvelle_crdt_wasm.{mjs,wasm} and
// bench/crdt/crdt_bench.
//
// Columns: import_read_ms is an import followed by one full read of the
// value (toJSON), which is what opening a document costs even for a library
// that decodes lazily on first access. memory_bytes is what holding the
// loaded document costs after that full read, measured for each library in a
// fresh process that loads the same edited snapshot: for the WebAssembly
// libraries (ours and loro-crdt) the growth of the module's linear memory,
// which is what a page pays since it never shrinks (so it includes the peak
// of the load); for Yjs the growth of the JS heap in use after garbage
// collection; natively the allocator's bytes in use (crdt_bench, after the
// import alone).
import { execFileSync } from 'node:child_process';
import { existsSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { createRequire } from 'node:module';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const webRequire = createRequire(join(here, '../../web/package.json'));
const buildDir = resolve(process.argv[2] ?? join(here, '../../build'));
const CUES = 2000;
const EDITS = 10000;
const SYNC_EVERY = 100;

// A small seeded generator, the same sequence for every library.
function seeded(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), a | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const cueFields = (n) => [
  ['id', `00000000-0000-4000-8000-${100000000000 + n}`],
  ['cueNumber', String(n)],
  ['cueCategory', `00000000-0000-4000-8000-00000000000${n % 4}`],
  ['cueNotes', `Notes for cue ${n}`],
  ['cueDescription', 'Stand by'],
  ['pageNumber', 1 + Math.floor(n / 10)],
  ['cueDestination', null],
  ['cueDestinationShape', 'none'],
  ['cueDestinationStrikethrough', false],
];

// Each adapter writes the same document shape through its library's API.
async function orvelleAdapter() {
  const mod = await import(pathToFileURL(join(buildDir, 'wasm-out/orvelle_crdt_wasm.mjs')).href);
  const m = await mod.default({ wasmBinary: readFileSync(join(buildDir, 'wasm-out/orvelle_crdt_wasm.wasm')) });
  const addCue = (doc, cues, at, n) => {
    const cue = doc.listInsertContainer(cues, at, 'map');
    for (const [k, v] of cueFields(n)) doc.mapSet(cue, k, v);
    const pos = doc.mapSetContainer(cue, 'cuePosition', 'map');
    doc.mapSet(pos, 'x', 100.5 + (n % 300));
    doc.mapSet(pos, 'y', 700.25 - (n % 500));
    doc.mapSet(pos, 'page', 1 + Math.floor(n / 10));
    const ext = doc.mapSetContainer(cue, 'cueExtensions', 'list');
    const flag = doc.listInsertContainer(ext, 0, 'map');
    doc.mapSet(flag, 'flagged', n % 2 === 0);
    doc.mapSet(flag, 'note', null);
  };
  return {
    name: 'orvelle (wasm)',
    memoryInUse: () => m.HEAP8.buffer.byteLength,
    newDoc: (peer) => new m.Doc(String(peer)),
    build(doc) {
      const cues = doc.rootList('cues');
      for (let n = 0; n < CUES; n++) addCue(doc, cues, n, n);
      doc.commit('');
    },
    edit(doc, random, n) {
      const cues = doc.rootList('cues');
      const len = doc.listLength(cues);
      const r = Math.floor(random() * 100);
      if (r < 5 && len > 10) doc.listDelete(cues, Math.floor(random() * len), 1);
      else if (r < 15) addCue(doc, cues, Math.floor(random() * (len + 1)), 100000 + n);
      else {
        const cue = doc.listGet(cues, Math.floor(random() * len)).container;
        if (r < 30) {
          const pos = doc.mapGet(cue, 'cuePosition').container;
          doc.mapSet(pos, 'x', Math.floor(random() * 600) + 0.5);
          doc.mapSet(pos, 'y', Math.floor(random() * 800) + 0.25);
        } else if (r < 60) doc.mapSet(cue, 'cueNotes', `Edited note ${n}`);
        else doc.mapSet(cue, 'cueNumber', `${Math.floor(random() * 1000)}.${Math.floor(random() * 10)}`);
      }
      doc.commit('');
    },
    updatesFor: (from, to) => from.exportUpdates(to.oplogVersion()),
    apply: (doc, bytes) => doc.importBytes(bytes),
    snapshot: (doc) => doc.exportSnapshot(),
    load(bytes) {
      const d = new m.Doc('99');
      d.importBytes(bytes);
      return d;
    },
    json: (doc) => JSON.parse(doc.toJSONText()),
    free: (doc) => doc.delete(),
  };
}

async function yjsAdapter() {
  const Y = webRequire('yjs');
  const addCue = (cues, at, n) => {
    const cue = new Y.Map();
    cues.insert(at, [cue]);
    for (const [k, v] of cueFields(n)) cue.set(k, v);
    const pos = new Y.Map();
    cue.set('cuePosition', pos);
    pos.set('x', 100.5 + (n % 300));
    pos.set('y', 700.25 - (n % 500));
    pos.set('page', 1 + Math.floor(n / 10));
    const ext = new Y.Array();
    cue.set('cueExtensions', ext);
    const flag = new Y.Map();
    ext.insert(0, [flag]);
    flag.set('flagged', n % 2 === 0);
    flag.set('note', null);
  };
  return {
    name: 'yjs',
    memoryInUse: () => process.memoryUsage().heapUsed,
    newDoc: (peer) => new Y.Doc({ gc: true, clientID: peer }),
    build(doc) {
      doc.transact(() => {
        const cues = doc.getArray('cues');
        for (let n = 0; n < CUES; n++) addCue(cues, n, n);
      });
    },
    edit(doc, random, n) {
      doc.transact(() => {
        const cues = doc.getArray('cues');
        const len = cues.length;
        const r = Math.floor(random() * 100);
        if (r < 5 && len > 10) cues.delete(Math.floor(random() * len), 1);
        else if (r < 15) addCue(cues, Math.floor(random() * (len + 1)), 100000 + n);
        else {
          const cue = cues.get(Math.floor(random() * len));
          if (r < 30) {
            const pos = cue.get('cuePosition');
            pos.set('x', Math.floor(random() * 600) + 0.5);
            pos.set('y', Math.floor(random() * 800) + 0.25);
          } else if (r < 60) cue.set('cueNotes', `Edited note ${n}`);
          else cue.set('cueNumber', `${Math.floor(random() * 1000)}.${Math.floor(random() * 10)}`);
        }
      });
    },
    updatesFor: (from, to) => Y.encodeStateAsUpdate(from, Y.encodeStateVector(to)),
    apply: (doc, bytes) => Y.applyUpdate(doc, bytes),
    snapshot: (doc) => Y.encodeStateAsUpdate(doc),
    load(bytes) {
      const d = new Y.Doc();
      Y.applyUpdate(d, bytes);
      return d;
    },
    json: (doc) => ({ cues: doc.getArray('cues').toJSON() }),
    free: (doc) => doc.destroy(),
  };
}

async function loroAdapter() {
  const { LoroDoc, LoroMap, LoroList } = webRequire('loro-crdt');
  // The module instance behind the package (its nodejs build keeps it here).
  const wasm = webRequire(join(dirname(webRequire.resolve('loro-crdt')), 'loro_wasm.js')).__wasm;
  const addCue = (cues, at, n) => {
    const cue = cues.insertContainer(at, new LoroMap());
    for (const [k, v] of cueFields(n)) cue.set(k, v);
    const pos = cue.setContainer('cuePosition', new LoroMap());
    pos.set('x', 100.5 + (n % 300));
    pos.set('y', 700.25 - (n % 500));
    pos.set('page', 1 + Math.floor(n / 10));
    const ext = cue.setContainer('cueExtensions', new LoroList());
    const flag = ext.insertContainer(0, new LoroMap());
    flag.set('flagged', n % 2 === 0);
    flag.set('note', null);
  };
  return {
    name: 'loro-crdt',
    memoryInUse: () => wasm.memory.buffer.byteLength,
    newDoc(peer) {
      const d = new LoroDoc();
      d.setPeerId(BigInt(peer));
      return d;
    },
    build(doc) {
      const cues = doc.getList('cues');
      for (let n = 0; n < CUES; n++) addCue(cues, n, n);
      doc.commit();
    },
    edit(doc, random, n) {
      const cues = doc.getList('cues');
      const len = cues.length;
      const r = Math.floor(random() * 100);
      if (r < 5 && len > 10) cues.delete(Math.floor(random() * len), 1);
      else if (r < 15) addCue(cues, Math.floor(random() * (len + 1)), 100000 + n);
      else {
        const cue = cues.get(Math.floor(random() * len));
        if (r < 30) {
          const pos = cue.get('cuePosition');
          pos.set('x', Math.floor(random() * 600) + 0.5);
          pos.set('y', Math.floor(random() * 800) + 0.25);
        } else if (r < 60) cue.set('cueNotes', `Edited note ${n}`);
        else cue.set('cueNumber', `${Math.floor(random() * 1000)}.${Math.floor(random() * 10)}`);
      }
      doc.commit();
    },
    updatesFor: (from, to) => from.export({ mode: 'update', from: to.oplogVersion() }),
    apply: (doc, bytes) => doc.import(bytes),
    snapshot: (doc) => doc.export({ mode: 'snapshot' }),
    load(bytes) {
      const d = new LoroDoc();
      d.import(bytes);
      return d;
    },
    json: (doc) => doc.toJSON(),
    free: (doc) => doc.free?.(),
  };
}

const time = (fn) => {
  const t0 = performance.now();
  const result = fn();
  return [performance.now() - t0, result];
};
const best = (runs, fn) => Math.min(...Array.from({ length: runs }, () => fn()));

function runWorkloads(lib) {
  const row = { library: lib.name };
  row.build_ms = best(3, () => {
    const doc = lib.newDoc(1);
    const [ms] = time(() => lib.build(doc));
    lib.free(doc);
    return ms;
  });
  const base = lib.newDoc(1);
  lib.build(base);
  row.build_snapshot_bytes = lib.snapshot(base).length;
  const baseSnap = lib.snapshot(base);

  const peers = [11, 12, 13].map((p) => {
    const d = lib.newDoc(p);
    lib.apply(d, baseSnap);
    return d;
  });
  let updateBytes = 0;
  const random = seeded(42);
  [row.edits_ms] = time(() => {
    for (let n = 0; n < EDITS; n++) {
      lib.edit(peers[n % 3], random, n);
      if ((n + 1) % SYNC_EVERY === 0) {
        for (const a of peers)
          for (const b of peers)
            if (a !== b) {
              const u = lib.updatesFor(a, b);
              updateBytes += u.length;
              lib.apply(b, u);
            }
      }
    }
  });
  row.update_bytes_total = updateBytes;
  const same = JSON.stringify(lib.json(peers[0])) === JSON.stringify(lib.json(peers[1]));
  if (!same) row.note = 'replicas differ!';
  let snap;
  row.export_snapshot_ms = best(5, () => {
    const [ms, s] = time(() => lib.snapshot(peers[0]));
    snap = s;
    return ms;
  });
  row.snapshot_bytes = snap.length;
  // With one new change each time: what caching unchanged history saves.
  let n = EDITS;
  row.export_after_edit_ms = best(5, () => {
    lib.edit(peers[0], random, n++);
    const [ms] = time(() => lib.snapshot(peers[0]));
    return ms;
  });
  row.import_snapshot_ms = best(5, () => {
    const [ms, d] = time(() => lib.load(snap));
    lib.free(d);
    return ms;
  });
  row.import_read_ms = best(5, () => {
    const [ms, d] = time(() => {
      const doc = lib.load(snap);
      lib.json(doc);
      return doc;
    });
    lib.free(d);
    return ms;
  });
  row.snapshot = snap;
  for (const d of [...peers, base]) lib.free(d);
  return row;
}

// Memory of holding the loaded snapshot (see the top of this file), in a
// fresh process so that nothing else has grown the heap or linear memory.
function memoryOf(libName, snapshotFile) {
  const out = execFileSync(process.execPath, [
    '--expose-gc', fileURLToPath(import.meta.url), buildDir, '--memory', libName, snapshotFile,
  ]);
  return Number(String(out).trim());
}

const adapters = { orvelle: orvelleAdapter, yjs: yjsAdapter, loro: loroAdapter };

if (process.argv[3] === '--memory') {
  const lib = await adapters[process.argv[4]]();
  const snap = new Uint8Array(readFileSync(process.argv[5]));
  globalThis.gc?.();
  const before = lib.memoryInUse();
  const doc = lib.load(snap);
  lib.json(doc);
  globalThis.gc?.();
  const after = lib.memoryInUse();
  console.log(Math.max(after - before, 0));
  void doc;
  process.exit(0);
}

const rows = [];
const scratch = mkdtempSync(join(tmpdir(), 'crdt-compare-'));
for (const key of Object.keys(adapters)) {
  const lib = await adapters[key]();
  const row = runWorkloads(lib);
  const file = join(scratch, `${key}.bin`);
  writeFileSync(file, row.snapshot);
  delete row.snapshot;
  row.memory_bytes = memoryOf(key, file);
  rows.push(row);
}
rmSync(scratch, { recursive: true, force: true });

const nativeBin = join(buildDir, 'bench/crdt/crdt_bench');
if (existsSync(nativeBin)) {
  const json = JSON.parse(
    execFileSync(nativeBin, ['--benchmark_format=json', '--benchmark_min_time=1'], { maxBuffer: 1 << 24 }).toString(),
  );
  const bench = Object.fromEntries(json.benchmarks.map((b) => [b.name.split('/')[0], b]));
  rows.unshift({
    library: 'orvelle (native)',
    build_ms: bench.BM_a_build_show.real_time,
    build_snapshot_bytes: bench.BM_a_build_show.snapshot_bytes,
    edits_ms: bench.BM_b_random_edits_three_peers.real_time,
    update_bytes_total: bench.BM_b_random_edits_three_peers.update_bytes_total,
    export_snapshot_ms: bench.BM_c_export_snapshot.real_time,
    export_after_edit_ms: bench.BM_c_export_snapshot_after_an_edit.real_time,
    snapshot_bytes: bench.BM_c_import_snapshot.snapshot_bytes,
    import_snapshot_ms: bench.BM_c_import_snapshot.real_time,
    import_read_ms: bench.BM_c_import_snapshot_and_read.real_time,
    memory_bytes: bench.BM_e_memory_of_edited_document.heap_bytes,
  });
}

const columns = [
  'library', 'build_ms', 'edits_ms', 'export_snapshot_ms', 'export_after_edit_ms', 'import_snapshot_ms',
  'import_read_ms', 'build_snapshot_bytes', 'snapshot_bytes', 'update_bytes_total', 'memory_bytes', 'note',
];
const fmt = (v) => (typeof v === 'number' ? (Number.isInteger(v) ? String(v) : v.toFixed(1)) : (v ?? ''));
const widths = columns.map((c) => Math.max(c.length, ...rows.map((r) => fmt(r[c]).length)));
const line = (cells) => cells.map((c, i) => c.padStart(widths[i])).join('  ');
console.log(`workloads: a) ${CUES} cues built  b) ${EDITS} edits by 3 peers, sync every ${SYNC_EVERY}  c) snapshot export/import  d) sizes  e) memory`);
console.log('memory_bytes: linear memory growth (WebAssembly), JS heap growth (yjs), allocator bytes in use (native)');
console.log(line(columns));
for (const r of rows) console.log(line(columns.map((c) => fmt(r[c]))));

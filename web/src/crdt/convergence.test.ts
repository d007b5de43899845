// The seeded convergence harness, smaller than the native one, on the
// WebAssembly build: random edits on three replicas, updates delivered with
// drops, duplicates and reordering, then a full exchange.
import { beforeAll, describe, expect, it } from 'vitest';

import type { CrdtDoc, CrdtList, CrdtMap, CrdtRuntime } from './index';
import { loadTestRuntime, seeded, skipReason, wasmAvailable } from './test_support';

type Container = CrdtMap | CrdtList;

function run(crdt: CrdtRuntime, seed: number, steps: number) {
  const random = seeded(seed);
  const pick = (n: number) => Math.floor(random() * n);
  const choose = <T,>(items: readonly T[]): T => items[pick(items.length)]!;
  const docs: CrdtDoc[] = [1, 2, 3].map((p) => crdt.newDoc(String(p)));
  const inbox: { to: number; bytes: Uint8Array }[] = [];
  docs.forEach((doc, from) =>
    doc.subscribeLocalUpdates((bytes) => docs.forEach((_, to) => to !== from && inbox.push({ to, bytes }))),
  );

  const randomScalar = () => choose([null, random() < 0.5, pick(1000) - 500, pick(1000) / 8, `s${pick(100)}`]);
  const randomContainer = (doc: CrdtDoc): Container => {
    let at: Container = random() < 0.5 ? doc.getMap(choose(['root', 'settings'])) : doc.getList('cues');
    for (let depth = 0; depth < 3 && random() < 0.6; depth++) {
      const child: unknown =
        at.kind === 'map' ? (at.keys().length ? at.get(choose(at.keys())) : undefined)
        : at.length ? at.get(pick(at.length)) : undefined;
      if (typeof child !== 'object' || child === null || !('kind' in child)) break;
      at = child as Container;
    }
    return at;
  };
  const randomOp = (doc: CrdtDoc) => {
    if (random() < 0.005) {
      doc.deleteRoot('settings', 'map');
      return;
    }
    const c = randomContainer(doc);
    const r = random();
    if (c.kind === 'map') {
      const key = `k${pick(8)}`;
      if (r < 0.6) c.set(key, randomScalar());
      else if (r < 0.75) c.setContainer(key, 'map');
      else if (r < 0.85) c.setContainer(key, 'list');
      else c.delete(key);
    } else if (r < 0.5 || c.length === 0) {
      c.insert(pick(c.length + 1), randomScalar());
    } else if (r < 0.65) {
      c.insertContainer(pick(c.length + 1), 'map');
    } else {
      const at = pick(c.length);
      c.delete(at, 1 + pick(Math.min(3, c.length - at)));
    }
  };

  for (let step = 0; step < steps; step++) {
    const doc = choose(docs);
    randomOp(doc);
    if (random() < 0.3) doc.commit();
    if (random() < 0.4) {
      for (let k = pick(inbox.length + 1); k > 0 && inbox.length; k--) {
        const i = pick(inbox.length);
        const msg = inbox[i]!;
        if (random() >= 0.1) inbox.splice(i, 1); // else delivered again later
        if (random() < 0.1) continue; // dropped
        docs[msg.to]!.import(msg.bytes);
      }
    }
  }
  for (const a of docs) a.commit();
  for (let round = 0; round < 2; round++) {
    for (const a of docs) for (const b of docs) if (a !== b) b.import(a.export({ mode: 'update', from: b.oplogVersion() }));
  }
  return docs;
}

describe.skipIf(!wasmAvailable)(`CRDT convergence in WebAssembly ${skipReason}`, () => {
  let crdt: CrdtRuntime;
  beforeAll(async () => {
    crdt = await loadTestRuntime();
  });

  it.each([1, 7, 2024])('replicas agree after random edits and a lossy network (seed %i)', (seed) => {
    const docs = run(crdt, seed, 800);
    const first = docs[0]!;
    const expected = first.toJSON();
    expect(JSON.stringify(expected).length).toBeGreaterThan(100);
    for (const doc of docs) {
      expect(doc.toJSON()).toEqual(expected);
      expect(doc.oplogVersion().compare(first.oplogVersion())).toBe('equal');
      expect(doc.pendingCount).toBe(0);
    }
    const fresh = crdt.newDoc('9');
    fresh.import(first.export({ mode: 'snapshot' }));
    expect(fresh.toJSON()).toEqual(expected);
    for (const doc of [...docs, fresh]) doc.dispose();
  });
});

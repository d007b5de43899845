import { beforeAll, describe, expect, it } from 'vitest';

import { CrdtError, UndoManager, type CrdtMap, type CrdtRuntime } from './index';
import { snapshotTotals } from './snapshot_totals';
import { loadTestRuntime, runtimeWithImportFaults, seeded, skipReason, wasmAvailable, type ImportFault } from './test_support';

describe.skipIf(!wasmAvailable)(`CRDT documents in WebAssembly ${skipReason}`, () => {
  let crdt: CrdtRuntime;
  beforeAll(async () => {
    crdt = await loadTestRuntime();
  });

  it('maps, lists and nested containers read back and appear in toJSON', () => {
    const doc = crdt.newDoc('1');
    const cues = doc.getList('cues');
    const cue = cues.insertContainer(0, 'map');
    cue.set('id', 'c1');
    cue.set('x', 300);
    cue.set('y', 12.5);
    cue.set('note', null);
    cue.setContainer('cueExtensions', 'list').push('flag');
    doc.createMap('settings');
    doc.commit();
    expect(doc.toJSON()).toEqual({
      cues: [{ id: 'c1', x: 300, y: 12.5, note: null, cueExtensions: ['flag'] }],
      settings: {},
    });
    expect((cues.get(0) as CrdtMap).get('id')).toBe('c1');
    expect(cue.keys()).toEqual(['id', 'x', 'y', 'note', 'cueExtensions']);
    cues.delete(0, 1);
    expect(cue.isAttached()).toBe(false);
    doc.dispose();
  });

  it('containers nested as deep as allowed survive a snapshot round trip, one more level is refused', () => {
    const doc = crdt.newDoc('1');
    let map: CrdtMap = doc.getMap('root');
    for (let depth = 1; depth < 128; depth++) map = map.setContainer('c', 'map');
    expect(() => map.setContainer('c', 'map')).toThrow(CrdtError);
    map.set('leaf', true);
    doc.commit();
    const copy = crdt.newDoc('2');
    copy.import(doc.export({ mode: 'snapshot' }));
    expect(JSON.stringify(copy.toJSON())).toBe(JSON.stringify(doc.toJSON()));
    expect(JSON.stringify(copy.toJSON())).toContain('"leaf":true');
    doc.dispose();
    copy.dispose();
  });

  it('toJSON of a large document with non-ASCII text matches what was written', () => {
    const doc = crdt.newDoc('1');
    const list = doc.getList('l');
    const expected: string[] = [];
    for (let i = 0; i < 4000; i++) {
      const text = `café 🎭 “${i}”`;
      list.push(text);
      expected.push(text);
    }
    doc.commit();
    expect(doc.toJSON()).toEqual({ l: expected });
    doc.dispose();
  });

  // The module writes a double as C's "%.15g" does, with more digits (up to
  // 17) only when 15 do not read back as the same double, and ".0" after an
  // integral one, so that it reads back as a double.
  it.each([
    [12.5, '12.5'],
    [-0.75, '-0.75'],
    [0.1, '0.1'],
    [700.25, '700.25'],
    [-1234.5678, '-1234.5678'],
    [99999.99999, '99999.99999'],
    [0.0001, '0.0001'],
    [0.000099999, '9.9999e-05'],
    [2.5e-5, '2.5e-05'],
    [0.1 + 0.2, '0.30000000000000004'],
    [1 / 3, '0.3333333333333333'],
    [Math.PI, '3.141592653589793'],
    [123456789012345.6, '123456789012345.6'],
    [2 ** 53, '9007199254740992.0'],
    [2 ** 60, '1.152921504606847e+18'],
    [1.5e300, '1.5e+300'],
    [5e-324, '4.94065645841247e-324'],
  ])('the double %s is written as %s', (value, text) => {
    const doc = crdt.newDoc('1');
    doc.getMap('m').set('v', value);
    doc.commit();
    expect(doc.raw.toJSONText()).toBe(`{"m":{"v":${text}}}`);
    expect(Object.is((doc.toJSON().m as { v: number }).v, value)).toBe(true);
    doc.dispose();
  });

  it('positions with a few decimals are written as their shortest text and read back as the same doubles', () => {
    const random = seeded(7);
    const doc = crdt.newDoc('1');
    const list = doc.getList('l');
    const values: number[] = [];
    for (let i = 0; i < 2000; i++) {
      const decimals = 1 + Math.floor(random() * 6);
      const value = Math.round((random() - 0.5) * 2e6 * 10 ** decimals) / 10 ** decimals;
      if (Number.isInteger(value)) continue;
      list.push(value);
      values.push(value);
    }
    doc.commit();
    expect(doc.raw.toJSONText()).toBe(`{"l":[${values.map(String).join(',')}]}`);
    doc.dispose();
  });

  it('bad input and misuse throw CrdtError with the reason', () => {
    const doc = crdt.newDoc('1');
    const cases: [string, () => unknown, RegExp][] = [
      ['insert past the end', () => doc.getList('l').insert(3, 1), /index out of range/],
      ['garbage bytes', () => doc.import(new Uint8Array([1, 2, 3])), /not a document snapshot/],
      ['empty version vector', () => crdt.decodeVersionVector(new Uint8Array([])), /cut short/],
    ];
    for (const [name, run, message] of cases) {
      expect(run, name).toThrow(CrdtError);
      expect(run, name).toThrow(message);
    }
    doc.dispose();
  });

  it('updates since a version, version comparison and the wire encoding', () => {
    const a = crdt.newDoc('1');
    const b = crdt.newDoc('2');
    a.getMap('m').set('k', 1);
    a.commit();
    b.import(a.export({ mode: 'update', from: b.oplogVersion() }));
    expect(b.oplogVersion().compare(a.oplogVersion())).toBe('equal');
    b.getMap('m').set('k', 2);
    b.commit();
    expect(b.oplogVersion().compare(a.oplogVersion())).toBe('greater');
    a.getMap('m').set('other', true);
    a.commit();
    expect(b.oplogVersion().compare(a.oplogVersion())).toBe('concurrent');
    expect(crdt.versionVector([['1', 5]]).encode()).toEqual(new Uint8Array([1, 1, 10]));
    expect(crdt.decodeVersionVector(new Uint8Array([0])).toJSON().size).toBe(0);
    a.dispose();
    b.dispose();
  });

  it('local updates reach subscribers as bytes and every change raises an event', () => {
    const a = crdt.newDoc('1');
    const b = crdt.newDoc('2');
    const events: string[] = [];
    const stop = a.subscribeLocalUpdates((bytes) => b.import(bytes));
    const stopEvents = b.subscribe((e) => events.push(`${e.by}:${e.origin}`));
    a.getList('l').push('x');
    a.commit({ origin: 'exclude-undo:test' });
    expect(b.toJSON()).toEqual({ l: ['x'] });
    expect(events).toEqual(['import:']);
    stop();
    stopEvents();
    a.getList('l').push('y');
    a.commit();
    expect(b.toJSON()).toEqual({ l: ['x'] });
    a.dispose();
    b.dispose();
  });

  it('the undo manager skips excluded origins and hands metadata back on pop', () => {
    const doc = crdt.newDoc('1');
    const um = new UndoManager(doc, { mergeInterval: 0, excludeOriginPrefixes: ['exclude-undo:'] });
    let n = 0;
    const popped: unknown[] = [];
    um.setOnPush(() => ({ cues: [`c${++n}`] }));
    um.setOnPop((_kind, meta) => popped.push(meta));
    doc.getMap('m').set('a', 1);
    doc.commit();
    doc.getMap('m').set('b', 1);
    doc.commit({ origin: 'exclude-undo:settings' });
    expect(um.undo()).toBe(true);
    expect(doc.toJSON()).toEqual({ m: { b: 1 } });
    expect(popped).toEqual([{ cues: ['c1'] }]);
    expect(um.canUndo()).toBe(false);
    expect(um.canRedo()).toBe(true);
    um.dispose();
    doc.dispose();
  });

  describe('a whole snapshot imported into a new document', () => {
    let snapshot: Uint8Array;
    let expected: Record<string, unknown>;
    beforeAll(() => {
      const source = crdt.newDoc('7');
      source.getMap('root').set('defaultUsername', null);
      source.getList('cues').insertContainer(0, 'map').set('id', 'c1');
      source.commit();
      source.getList('cues').insertContainer(1, 'map').set('id', 'c2');
      source.commit();
      snapshot = source.export({ mode: 'snapshot' });
      expected = source.toJSON();
      source.dispose();
    });

    it('holds every change and operation that the snapshot counts', () => {
      expect(snapshotTotals(snapshot)).toEqual({ changes: 2, ops: 5 });
      const doc = crdt.newDoc();
      expect(doc.importSnapshot(snapshot)).toEqual({ applied: 2, pending: 0 });
      expect(doc.toJSON()).toEqual(expected);
      doc.dispose();
    });

    const corrupt = (bytes: Uint8Array) => bytes.map((byte, i) => (i === bytes.length - 3 ? byte ^ 0xff : byte));
    it.each<{ fault?: ImportFault; damage?: (bytes: Uint8Array) => Uint8Array; error: RegExp | (new (message: string) => Error) }>([
      { fault: 'trap', error: WebAssembly.RuntimeError },
      { fault: 'empty', error: /does not hold the snapshot: 1 of 2 changes \(0 held back\), 0 of 5 operations, 0 roots/ },
      { fault: 'refused', error: /malformed blob/ },
      { damage: corrupt, error: CrdtError },
      { damage: (bytes) => bytes.subarray(0, 12), error: CrdtError },
    ])('fails when the import goes wrong ($fault) or the bytes are damaged', ({ fault, damage, error }) => {
      const doc = runtimeWithImportFaults(crdt, fault ? [fault] : []).newDoc();
      expect(() => doc.importSnapshot(damage ? damage(snapshot) : snapshot)).toThrow(error);
      doc.dispose();
    });

    it('totals are read from snapshots of the current format only', () => {
      const update = crdt.newDoc('1');
      update.getList('l').push(1);
      update.commit();
      const version1 = snapshot.map((byte, i) => (i === 4 ? 1 : byte));
      for (const bytes of [update.export({ mode: 'update' }), version1, snapshot.subarray(0, 10), new Uint8Array([1, 2, 3])]) {
        expect(snapshotTotals(bytes)).toBeUndefined();
      }
      update.dispose();
    });
  });
});

import { beforeAll, describe, expect, it } from 'vitest';

import { CrdtError, UndoManager, type CrdtMap, type CrdtRuntime } from './index';
import { loadTestRuntime, skipReason, wasmAvailable } from './test_support';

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
});

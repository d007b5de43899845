// Native <-> WebAssembly byte identity. The native tool crdt_golden writes a
// snapshot, an update and a version vector (ctest: crdt_golden_write); this
// test imports them, re-exports identically, makes edits of its own, and has
// the native tool redo those edits and compare bytes.
import { execFileSync } from 'node:child_process';
import { readFileSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';

import { artefactsExist } from '../test-support/artefacts';
import type { CrdtRuntime } from './index';
import { buildDir, loadTestRuntime, wasmAvailable } from './test_support';

const goldenDir = join(buildDir, 'crdt-golden');
const tool = join(buildDir, 'tests/native/crdt/crdt_golden');
const ready = wasmAvailable && artefactsExist(join(goldenDir, 'snapshot.bin'), tool);
const why = ready ? '' : '(needs ORVELLE_BUILD_DIR with wasm-out/ and crdt-golden/ from `ctest -R crdt_golden_write`)';

describe.skipIf(!ready)(`CRDT bytes are identical natively and in WebAssembly ${why}`, () => {
  let crdt: CrdtRuntime;
  const read = (name: string) => new Uint8Array(readFileSync(join(goldenDir, name)));
  beforeAll(async () => {
    crdt = await loadTestRuntime();
  });

  it('imports native bytes and exports the same bytes again', () => {
    const doc = crdt.newDoc('1');
    doc.import(read('snapshot.bin'));
    expect(doc.toJSON()).toEqual(JSON.parse(readFileSync(join(goldenDir, 'json.txt'), 'utf8')));
    expect(doc.export({ mode: 'snapshot' })).toEqual(read('snapshot.bin'));
    expect(doc.oplogVersion().encode()).toEqual(read('vv.bin'));
    const half = crdt.versionVector([['4369', 1]]); // peer 0x1111
    expect(doc.export({ mode: 'update', from: half })).toEqual(read('update.bin'));
    doc.dispose();
  });

  it('native code reads and reproduces what WebAssembly writes', () => {
    const doc = crdt.newDoc('13107'); // peer 0x3333, as the native check uses
    doc.import(read('snapshot.bin'));
    const before = doc.oplogVersion();
    doc.getMap('root').set('defaultUsername', 'anna');
    doc.getList('cues').insert(0, 2.5);
    doc.getMap('settings').setContainer('timers', 'list');
    doc.commit();
    writeFileSync(join(goldenDir, 'wasm-snapshot.bin'), doc.export({ mode: 'snapshot' }));
    writeFileSync(join(goldenDir, 'wasm-update.bin'), doc.export({ mode: 'update', from: before }));
    expect(() => execFileSync(tool, ['check', goldenDir], { stdio: 'pipe' })).not.toThrow();
    doc.dispose();
  });
});

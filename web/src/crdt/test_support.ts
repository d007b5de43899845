// Loads the WebAssembly build for Vitest: from $ORVELLE_BUILD_DIR/wasm-out.
// Without it the suites that need the module are skipped, and say why (and
// fail under CI=true).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { artefactsExist } from '../test-support/artefacts';
import { CrdtRuntime, loadCrdt, type CrdtModuleFactory } from './index';
import type { RawDoc, RawModule } from './raw';

export const buildDir = process.env.ORVELLE_BUILD_DIR ?? '';
const wasmDir = join(buildDir, 'wasm-out');
export const wasmAvailable = artefactsExist(join(wasmDir, 'orvelle_crdt_wasm.mjs')) && buildDir !== '';
export const skipReason = wasmAvailable
  ? ''
  : 'set ORVELLE_BUILD_DIR to a build folder holding wasm-out/orvelle_crdt_wasm.mjs';

let runtime: Promise<CrdtRuntime> | undefined;

export function loadTestRuntime(): Promise<CrdtRuntime> {
  runtime ??= (async () => {
    const url = pathToFileURL(join(wasmDir, 'orvelle_crdt_wasm.mjs')).href;
    const mod = (await import(/* @vite-ignore */ url)) as { default: CrdtModuleFactory };
    return loadCrdt(mod.default, { wasmBinary: readFileSync(join(wasmDir, 'orvelle_crdt_wasm.wasm')) });
  })();
  return runtime;
}

/** A small seeded generator (mulberry32), so that failures replay. */
export function seeded(seed: number): () => number {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

/** How an import can go wrong in an engine that mistranslates the module ('none': it goes right). */
export type ImportFault = 'none' | 'trap' | 'empty' | 'refused';

/**
 * A runtime over the same module whose next imports (into any of its
 * documents) go as `faults` lists, one entry per import, before imports work
 * again: a trap, a success that imported nothing, or a refusal. The list is
 * taken from as imports happen, so a test may add to it later.
 */
export function runtimeWithImportFaults(runtime: CrdtRuntime, faults: ImportFault[]): CrdtRuntime {
  const pending = faults;
  const { mod } = runtime;
  const faulty = (raw: RawDoc): RawDoc => {
    const importBytes = raw.importBytes.bind(raw);
    raw.importBytes = (bytes) => {
      switch (pending.shift()) {
        case 'trap':
          throw new WebAssembly.RuntimeError('Out of bounds memory access');
        case 'empty':
          return { applied: 1, pending: 0 };
        case 'refused':
          return { error: 'malformed blob' };
        default:
          return importBytes(bytes);
      }
    };
    return raw;
  };
  const Doc = function (peer?: string) {
    return faulty(peer === undefined ? new mod.Doc() : new mod.Doc(peer));
  } as unknown as RawModule['Doc'];
  return new CrdtRuntime({ ...mod, Doc, UndoManager: mod.UndoManager, vvDecode: mod.vvDecode, vvEncode: mod.vvEncode, vvCompare: mod.vvCompare });
}

// Loads the WebAssembly build for Vitest: from $ORVELLE_BUILD_DIR/wasm-out.
// Without it the suites that need the module are skipped, and say why (and
// fail under CI=true).
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { pathToFileURL } from 'node:url';

import { artefactsExist } from '../test-support/artefacts';
import { loadCrdt, type CrdtModuleFactory, type CrdtRuntime } from './index';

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

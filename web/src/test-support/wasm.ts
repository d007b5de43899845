// Loads a WebAssembly module built by the core's build for Vitest under node.
// The build folder comes from ORVELLE_WASM_DIR (default ../build/wasm-out).
import { readFileSync } from "node:fs";
import { resolve } from "node:path";
import { pathToFileURL } from "node:url";

import { artefactsExist } from "./artefacts";

export const wasmDir = resolve(process.env.ORVELLE_WASM_DIR ?? resolve(__dirname, "../../../build/wasm-out"));

export function wasmModuleExists(name: string): boolean {
  return artefactsExist(resolve(wasmDir, `${name}.mjs`), resolve(wasmDir, `${name}.wasm`));
}

export async function loadWasmModule<M>(name: string): Promise<M> {
  const factoryModule = (await import(pathToFileURL(resolve(wasmDir, `${name}.mjs`)).href)) as {
    default: (options: { wasmBinary: Uint8Array }) => Promise<M>;
  };
  return factoryModule.default({ wasmBinary: readFileSync(resolve(wasmDir, `${name}.wasm`)) });
}

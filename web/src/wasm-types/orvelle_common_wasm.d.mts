// Types of the shared library's WebAssembly module (built by emscripten).
export interface CommonModule {
  parse_window_label(text: string): string;
  stringify_window_label(recordJson: string): string;
  [name: string]: unknown;
}
export interface ModuleOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}
export default function create_orvelle_common_wasm(options?: ModuleOptions): Promise<CommonModule>;

// Types of the shared library's WebAssembly module (built by emscripten).
// Every function takes JSON texts and answers one JSON text, {"ok": value}
// or {"error": text} (see common/module.ts).
export interface CommonModule {
  parse_window_label(text: string): string;
  stringify_window_label(recordJson: string): string;
  // (name, session document, arguments), each as JSON text.
  apply_session_state_transform(nameJson: string, stateJson: string, argsJson: string): string;
  get_csv_export_options(): string;
  parse_csv_columns(valueJson: string): string;
  read_csv_export_settings(valueJson: string): string;
  // (cues, categories, visible category ids, options), each as JSON text.
  cues_to_csv_string(cuesJson: string, categoriesJson: string, visibleJson: string, optionsJson: string): string;
  // (old layout, new layout, cues), each as JSON text.
  migrate_cue_positions(oldModelJson: string, newModelJson: string, cuesJson: string): string;
  [name: string]: unknown;
}
export interface ModuleOptions {
  wasmBinary?: ArrayBuffer | Uint8Array;
  locateFile?: (path: string, prefix: string) => string;
}
export default function create_orvelle_common_wasm(options?: ModuleOptions): Promise<CommonModule>;

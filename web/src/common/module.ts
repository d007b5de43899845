// Loads the shared library's WebAssembly module once per page and hands it
// out. Every exported function answers {"ok": value} or {"error": text};
// `callBinding` turns that into a Result so no failure escapes as a throw.
import type { CommonModule, ModuleOptions } from "@wasm/orvelle_common_wasm.mjs";

export type { CommonModule };
export type Result<T> = { ok: true; value: T } | { ok: false; error: string };
export type ModuleFactory = (options?: ModuleOptions) => Promise<CommonModule>;

let loaded: CommonModule | null = null;
// Callers that ask while the module starts share its one start; a start that
// failed may be tried again.
let loading: Promise<CommonModule> | null = null;

export function loadCommonModule(factory: ModuleFactory, options?: ModuleOptions): Promise<CommonModule> {
  if (loaded) return Promise.resolve(loaded);
  loading ??= factory(options).then(
    (module) => {
      loaded = module;
      return module;
    },
    (error: unknown) => {
      loading = null;
      throw error;
    },
  );
  return loading;
}

export function commonModule(): CommonModule {
  if (!loaded) throw new Error("The shared library module is not loaded yet");
  return loaded;
}

export function isCommonModuleLoaded(): boolean {
  return loaded !== null;
}

export function callBinding<T>(answer: string): Result<T> {
  const parsed = JSON.parse(answer) as { ok?: T; error?: string };
  if (typeof parsed.error === "string") return { ok: false, error: parsed.error };
  return { ok: true, value: parsed.ok as T };
}
